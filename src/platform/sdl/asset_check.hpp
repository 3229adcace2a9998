#pragma once
#include <string>
#include <vector>

// Start-up checks of the files the game shows and plays, made before the window opens so that a
// broken installation stops with one message naming the file instead of a crash or a half-drawn
// screen later.
namespace asset_check {
// The files with that extension in a folder, sorted; false with the reason when the folder
// cannot be read.
bool listFiles(const std::string& folder, const char* extension, std::vector<std::string>& out,
               std::string& error);

// Whether a file is a whole, undamaged PNG picture: its signature, its header, every chunk's
// checksum, image data, and its end marker. Checking the checksums finds a truncated or damaged
// file at a fraction of the cost of decoding it (the pictures are decoded when first drawn).
bool checkPng(const std::string& path, std::string& error);

// Whether a file is a whole, undamaged Ogg Vorbis sound: every page's capture pattern and
// checksum, a Vorbis stream at its start, and the stream's end marker on the last page, right at
// the end of the file. A file cut short or damaged is refused whether or not a sound device is
// there to decode it.
bool checkOgg(const std::string& path, std::string& error);
}  // namespace asset_check
