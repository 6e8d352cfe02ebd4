// xdg-open <file or address>: writes its arguments, one per line, to a new file in
// $TC_FAKE_XDG_OPEN_DIR (named by its process id) and ends.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* dir = std::getenv("TC_FAKE_XDG_OPEN_DIR");
    if (!dir)
        return 2;
    const std::string base = std::string(dir) + "/" + std::to_string(getpid());
    const std::string temp = base + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    // Renamed into place, so a reader never sees half a file.
    return std::rename(temp.c_str(), (base + ".txt").c_str()) == 0 ? 0 : 4;
}
