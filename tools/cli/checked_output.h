#pragma once

#include <QString>
#include <cstdio>
#include <string_view>

// Standard output as a script relies on it: a write that fails (a full disk, a closed pipe) is
// remembered, so that the command can end with its exit status instead of seeming to succeed.
class CCheckedOutput {
public:
    explicit CCheckedOutput(FILE* file) : m_file(file) {}

    void Write(const QString& text);  // as UTF-8
    void Write(std::string_view utf8);
    void Flush();
    // Flushes; false when any write failed, with the system's reason.
    bool Finish(QString& reason);

private:
    void NoteFailure();

    FILE* m_file;
    int m_error = 0;  // errno of the first failure
};
