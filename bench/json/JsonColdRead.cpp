// Reads one JSON file the way the program reads a large one, once, in a process of
// its own: the JSON benchmark times this whole process against Python's json.load of
// the same file, both started afresh, so that neither reuses memory an earlier read
// freed. The value is freed before the end, as Python frees its own.
//
//   json_cold_read FILE MEMBERS [exact]
//
// Exit status 0 when the file holds an object of MEMBERS members; "exact" keeps every
// member and number as written (the reading of the as-built data files).

#include "shell/Json.h"
#include "shell/FileFunctions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE MEMBERS [exact]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const std::size_t members = std::strtoull(argv[2], nullptr, 10);
    std::optional<TJson> value;
    if (argc > 3 && std::strcmp(argv[3], "exact") == 0) {
        TJsonReadOptions options;
        options.KeepRepeatedNames = true;
        options.KeepNumberText = true;
        value = ParseJson(LoadFileBytes(path, JsonFileSizeLimit), options);
    } else {
        value = LoadJsonObjectFromFile(path);
    }
    const bool ok = value && value->is_object() && value->size() == members;
    value.reset();
    return ok ? 0 : 1;
}
