# The two commands a newcomer needs:
#   make run    installs what is missing, builds and starts the program
#   make check  installs what is missing, builds with sanitizers and runs every test
# and one more for the optimised build that make run makes:
#   make check-release  runs every test against that build (the fuzz targets excepted)
BUILD       ?= build
CHECK_BUILD ?= build-check
JOBS        ?= $(shell nproc)

.PHONY: run build check check-release clean

run: build
	$(BUILD)/bin/Skiftra

build:
	scripts/install-deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

check:
	scripts/install-deps
	cmake -S . -B $(CHECK_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKIFTRA_SANITIZE=ON
	cmake --build $(CHECK_BUILD) -j $(JOBS)
	scripts/run-tests $(CHECK_BUILD)

# The optimised build is the one users run: every test must pass there as well. The fuzz targets are
# built on their own and already run by make check.
check-release: build
	SKIFTRA_FUZZ=0 scripts/run-tests $(BUILD)

clean:
	rm -rf $(BUILD) $(CHECK_BUILD)
