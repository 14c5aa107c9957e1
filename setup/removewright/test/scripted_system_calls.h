// The uninstaller's system-call seam as its tests link it: every call is recorded as one UTF-8 line in the
// file named by REMOVEWRIGHT_TEST_LOG, and answered as the environment says:
//   REMOVEWRIGHT_TEST_ANSWERS  comma-separated box answers, taken in order (then 1, IDOK, for every box)
//   REMOVEWRIGHT_TEST_START    "real" (default: start it and record its process id), "record" (pretend
//                              success without a process) or a number: fail with that last error
//   REMOVEWRIGHT_TEST_DELETE   "refuse": delayed deletes fail with error 5; otherwise they are made
//   REMOVEWRIGHT_TEST_GUID     "create-fails" (CoCreateGuid gives E_OUTOFMEMORY) or "format-fails"
// The variables are read at every call, so a test changes them between calls; a copy that the program
// starts inherits them.
#pragma once

namespace removewright::test {

// Starts the box answers from the first one again (for tests inside one process).
void RestartBoxAnswers();

}  // namespace removewright::test
