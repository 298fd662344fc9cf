#include "tools/cli/journal_stream.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

bool IsJournalStream(FILE* stream) {
    const char* named = std::getenv("JOURNAL_STREAM");
    struct stat status {};
    if (named == nullptr || fstat(fileno(stream), &status) != 0) {
        return false;
    }
    unsigned long long device = 0;
    unsigned long long inode = 0;
    char end = 0;
    if (std::sscanf(named, "%llu:%llu%c", &device, &inode, &end) != 2) {
        return false;
    }
    return device == status.st_dev && inode == status.st_ino;
}

std::string WithPriority(const std::string& text, int priority, bool prefixed) {
    if (!prefixed) {
        return text;
    }
    const std::string prefix = '<' + std::to_string(priority) + '>';
    std::string out;
    out.reserve(text.size() + prefix.size());
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const size_t length = end == std::string_view::npos ? rest.size() : end + 1;
        out += prefix;
        out += rest.substr(0, length);
        rest.remove_prefix(length);
    }
    return out;
}
