#pragma once

#include <string>
#include <string_view>

// Standard output, which every command writes through, never through stdio's
// stdout, whose failures would go unseen: text is kept here and written with
// the system's own call when the buffer fills, at each FlushOutput, and at
// once while stdout is a terminal (or after WriteAtOnce); the first write that
// fails is known then, with its reason. After a failure nothing more is
// written: a run asks OutputFailed() between images and stops. A reader that
// went away (a closed pipe, as with | head) is a failure too, but one to end
// quietly on: OutputClosed(). For the thread that runs the command only.

// The text, whole lines as a rule.
void WriteOutput(std::string_view text);

// Writes what is kept; false when the output failed, now or before.
bool FlushOutput();

// From here on each text is written at once: for a run whose lines are the log
// of what it wrote, which a kill then leaves whole up to its last line.
void WriteAtOnce();

bool OutputFailed();
// The reader went away.
bool OutputClosed();
// Why the output failed, as the system says it ("No space left on device").
std::string OutputFailure();
