// A stand-in for a word processor or other companion program: writes the arguments it was started
// with, each ended by a zero byte, to the file named by the environment variable
// SKIFTRA_STANDIN_LOG (first to a temporary name, then renamed, so that a reader never sees half).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[])
{
    const char* log = std::getenv("SKIFTRA_STANDIN_LOG");
    if (!log)
        return 2;
    const std::string tmp = std::string(log) + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return 3;
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], f);
        std::fputc(0, f);
    }
    std::fclose(f);
    return std::rename(tmp.c_str(), log) == 0 ? 0 : 4;
}
