#pragma once
#include <string>

// Opens an address outside the game with the desktop's opener (xdg-open). The opener is run
// directly with the address as its one argument, never through a shell, so nothing in the
// address is ever read as a command; and only web addresses (http, https) are opened at all.
namespace url_opener {
// Whether the address may be opened: http:// or https:// (any case) followed by a host, with
// no spaces or control characters.
bool isWebAddress(const std::string& url);
// Starts the opener for the address and does not wait for it. False with the reason when the
// address is refused or the opener cannot be started.
bool open(const std::string& url, std::string& error, const char* program = "xdg-open");
}  // namespace url_opener
