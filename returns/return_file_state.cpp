// The name and description of the return in memory.
#include "returns/returns.h"

ReturnFileState return_file;

void reset_return_file_state() { return_file = ReturnFileState{}; }
