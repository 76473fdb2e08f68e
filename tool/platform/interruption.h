#pragma once

// Ctrl-C, SIGTERM and SIGHUP; on Windows Ctrl-C, Ctrl-Break and the console
// closing. By default each ends the process at once, as it would without us,
// after removing the temporary files being written (temporary_file.h, whose
// source holds the handler). A run over images calls StopOnInterruption
// first: the first such signal then only asks the run to stop, Interrupted()
// turning true, and the run finishes and reports the work in flight and ends
// with InterruptedStatus(); a second ends the process at once as before. On
// Windows the console closing leaves the run a few seconds to end before the
// process is ended. A signal that the process ignores (nohup) stays ignored.
void StopOnInterruption();

bool Interrupted();

// As shells give it for a process that the signal ended: 128 + the signal's
// number, so 130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP; 130 on Windows.
int InterruptedStatus();
