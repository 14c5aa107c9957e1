// The vocabulary every install-origin source shares: the result record with its status and transport
// words, the token rule and the list of accepted download hosts. All of it is plain data over narrow
// ASCII strings, so it builds and is tested in every tree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace setupwright {

// Status words.
inline constexpr std::string_view kOriginFound = "found";
inline constexpr std::string_view kOriginConflict = "conflict";
inline constexpr std::string_view kOriginNoStream = "no_stream";
inline constexpr std::string_view kOriginNoToken = "no_token";
inline constexpr std::string_view kOriginNoTag = "no_tag";
inline constexpr std::string_view kOriginReadError = "read_error";
inline constexpr std::string_view kOriginInvalidSource = "invalid_source";
inline constexpr std::string_view kOriginDisabled = "disabled";

// Transport words.
inline constexpr std::string_view kTransportFilename = "filename";
inline constexpr std::string_view kTransportAds = "ads";
inline constexpr std::string_view kTransportAdsAndFilename = "ads_and_filename";
inline constexpr std::string_view kTransportCertificate = "certificate";
inline constexpr std::string_view kTransportElevatedHandoff = "elevated_handoff";

inline constexpr size_t kOriginTokenLength = 43;

// A result with status "found" carries a valid token; every other result has empty token and transport.
struct OriginResult {
    std::string status;
    std::string token;
    std::string transport;

    friend bool operator==(const OriginResult&, const OriginResult&) = default;
};

// A result without token: `status` with empty token and transport.
OriginResult OriginWithStatus(std::string_view status);
// A "found" result; the download-address readers leave `transport` empty for the merge to fill in.
OriginResult OriginFoundToken(std::string_view token, std::string_view transport);

// Exactly 43 bytes of "A"-"Z", "a"-"z", "0"-"9", "_" and "-" (unpadded base64url). Never decoded.
bool IsValidOriginToken(std::string_view text);

// Cuts a comma-separated host setting into entries kept exactly as written: an empty entry between two
// commas counts, a comma at the very end adds none, an empty text gives no entry.
std::vector<std::string> SplitAcceptedDownloadHosts(std::string_view setting);

// The entries of the build setting AcceptedDownloadHosts.
std::vector<std::string> LoadAcceptedDownloadHosts();

// The window instance's origin, set once by its start-up before any worker thread exists.
extern OriginResult CurrentOrigin;

}  // namespace setupwright
