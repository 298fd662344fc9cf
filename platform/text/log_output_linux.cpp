#include "platform/text/log_output.h"

// Qt's own output writes the locale's encoding, UTF-8 here, and knows the journal: kept as it is.
void InstallLogOutput() {}
