#pragma once

#include <QString>

// Why an image file that did not load cannot be used, in the command line's words: the system's
// reason when it cannot be opened, its size when that is out of range, else that its contents are
// not a valid image. `opened` tells whether the loader got as far as reading the file.
QString ImageProblem(const QString& path, bool opened);
