#pragma once

// `ludo --headless --server HOST:PORT (--create SIDES,PEOPLE,LEVEL | --join CODE) [SCRIPT]`: a
// headless client of a room server. It plays its own copy of the room's match from what the
// server says, acts for its seat as the script asks, and writes what the room does as
// transcript records (HEADLESS.md). Returns the exit status.
int runOnlineHeadless(int argc, char** argv);
// Whether a headless command line asks for a room (it names a server).
bool asksForRoom(int argc, char** argv);
