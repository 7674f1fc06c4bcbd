#pragma once
// Transfers over libcurl's easy interface: blocking, one connection per request, closed afterwards.
// HTTP now; FTP joins through the same download routine (its scheme added to the allowed list and its
// login and active mode passed as options, never inside the URL).
//
// Every transfer has a finite connect time-out, a stall time-out (too few bytes for too long) and an
// overall ceiling. No proxy is used, whatever the environment says, and redirections are not followed:
// a 3xx answer is a failure like any other answer outside 2xx.

#include "shell/Failure.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace korvala::net {

using namespace std::chrono_literals;

// The version file, the connection string and the IP page are a few bytes; anything bigger is not theirs.
inline constexpr std::size_t kMaxBodySize = 1024 * 1024;

inline constexpr std::chrono::milliseconds kConnectTimeout = 15s;
// A transfer that moves fewer than kStallBytesPerSecond on average for kStallTime is abandoned.
inline constexpr std::chrono::seconds kStallTime = 30s;
inline constexpr long kStallBytesPerSecond = 1;
// Overall ceilings: small bodies and HEAD requests, and file downloads (an update archive on a slow line).
inline constexpr std::chrono::milliseconds kBodyCeiling = 2min;
inline constexpr std::chrono::milliseconds kDownloadCeiling = 3h;

struct TransferLimits {
    std::chrono::milliseconds connectTimeout = kConnectTimeout;
    std::chrono::seconds stallTime = kStallTime; // libcurl counts it in whole seconds
    long stallBytesPerSecond = kStallBytesPerSecond;
    std::chrono::milliseconds bodyCeiling = kBodyCeiling;
    std::chrono::milliseconds downloadCeiling = kDownloadCeiling;
};

// The limits in force. Tests shorten them; the program never changes them.
const TransferLimits& transferLimits();
void setTransferLimitsForTests(const TransferLimits& limits);

class TransferFailure : public Failure {
public:
    enum class Kind {
        BadAddress, // not an http:// URL, or malformed
        Connect,    // the server could not be reached
        TimedOut,   // connect time-out, stall or overall ceiling
        HttpStatus, // an answer outside 2xx; the message is the server's status line
        TooLarge,   // a body over the caller's cap
        Truncated,  // the connection closed before the whole answer arrived
        Cancelled,  // the progress callback asked to stop
        LocalFile,  // the target file could not be created, written or put in place
        Other,
    };

    TransferFailure(Kind kind, const std::string& message, long httpStatus = 0)
        : Failure(message), m_kind(kind), m_httpStatus(httpStatus) {}

    Kind kind() const { return m_kind; }
    // The HTTP status of the answer; 0 when none arrived.
    long httpStatus() const { return m_httpStatus; }

private:
    Kind m_kind;
    long m_httpStatus;
};

// GET: the whole body, byte for byte. Throws TransferFailure, TooLarge as soon as the body passes maxSize.
std::string fetchBody(const std::string& url, std::size_t maxSize = kMaxBodySize);

// HEAD: the length the server announces for the body; nullopt when it announces none.
// Throws TransferFailure (a 404 answer included).
std::optional<std::uint64_t> fetchContentLength(const std::string& url);

// Progress of a download: bytes received so far and the announced total (0 while unknown). Called often,
// also while waiting for data, so a window can let its pending messages run. Return false to cancel.
// An exception thrown here ends the download and comes out of downloadToFile unchanged.
using DownloadProgress = std::function<bool(std::uint64_t received, std::uint64_t total)>;

// GET streamed to a temporary file beside `target`, renamed onto `target` when the whole body has
// arrived. On any failure the temporary file is removed and `target` is left as it was (absent, or its
// earlier content). Throws TransferFailure, or what the progress callback threw.
void downloadToFile(const std::string& url, const std::filesystem::path& target, const DownloadProgress& progress = {});

// The temporary file a download of `target` writes before it is complete.
std::filesystem::path partialFileOf(const std::filesystem::path& target);

} // namespace korvala::net
