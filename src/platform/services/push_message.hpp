#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A push message as the messaging client hands it over.
struct PushNotification {
    std::string title;
    std::string body;
    // The Android-specific parameters, when the message carries them: their channel id.
    std::optional<std::string> androidChannelId;
};

struct PushMessage {
    std::optional<PushNotification> notification;
    std::string from;  // the sender; may be empty
    std::optional<std::string> link;
    // Text key to text value, keys unique, in the order of the message's file.
    std::vector<std::pair<std::string, std::string>> data;
};

// Reads one message file's text:
//   {"notification": {"title": T, "body": B, "android": {"channel_id": C}},
//    "from": S, "link": L, "data": {K: V, ...}}
// Every member is optional and every value a text; members it does not know are left alone, as
// the messaging service adds its own. False with what is wrong otherwise.
bool parsePushMessage(std::string_view text, PushMessage& out, std::string& error);
