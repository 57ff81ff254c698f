#pragma once

// A disk that fills up, as a test can make one: while a TFileSizeLimit lives, no file of the process
// may grow past the limit, and a write beyond it fails with EFBIG instead of raising SIGXFSZ.

#include <QTest>

#include <csignal>
#include <sys/resource.h>

class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t limit)
    {
        active = getrlimit(RLIMIT_FSIZE, &saved) == 0;
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = limit;
        active = active && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~TFileSizeLimit()
    {
        if (active)
            setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    // False when the limit could not be set: the test then proves nothing.
    bool IsActive() const { return active; }

private:
    rlimit saved{};
    void (*savedHandler)(int) = SIG_DFL;
    bool active = false;
};

// Runs work under the limit; the limit goes when work ends, however it ends.
template <typename F> void WithFileSizeLimit(rlim_t limit, F&& work)
{
    const TFileSizeLimit guard(limit);
    QVERIFY(guard.IsActive());
    work();
}
