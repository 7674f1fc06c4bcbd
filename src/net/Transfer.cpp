/*
 * Runs blocking HTTP transfers through libcurl's easy interface, one Request per call. A Request
 * checks the address, starts libcurl once per process and sets its options from the limits in
 * force; the caller then adds options, attaches a body sink and optionally a progress callback,
 * and calls perform(). Callbacks never throw into libcurl: they record a stop reason or the
 * exception, and perform() raises the exception first, then the recorded reason, then libcurl's
 * error code, then a status outside 2xx. fetchBody collects the body under a cap,
 * fetchContentLength sends a HEAD, and downloadToFile streams to a ".part" file that is renamed
 * onto the target only after success.
 */
#include "Transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

namespace korvala::net {

namespace {

using Kind = TransferFailure::Kind;

// Schemes a transfer may use; FTP is added here when the branch servers' downloads arrive.
constexpr const char* kAllowedSchemes = "http";

// One object for the whole process, created on first use; every Request reads it in its
// constructor, so new limits from setTransferLimitsForTests affect only requests built afterwards.
TransferLimits& limitsInForce() {
    static TransferLimits limits;
    return limits;
}

// The result of curl_global_init is kept in a static, so when it failed every later call throws
// the same failure instead of trying again.
void initialiseCurl() {
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result != CURLE_OK)
        throw TransferFailure(Kind::Other,
                              std::string("Не удалось запустить сетевую библиотеку: ") + curl_easy_strerror(result));
}

bool startsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i])
            return false;
    }
    return true;
}

void checkAddress(const std::string& url) {
    if (!startsWithNoCase(url, "http://"))
        throw TransferFailure(Kind::BadAddress, "Недопустимый адрес (ожидается http://): " + url);
}

// Only 2xx counts: 204 succeeds, while 301 and 304 fail because redirections are never followed.
bool isSuccess(long status) {
    return status >= 200 && status <= 299;
}

// One request on one easy handle. Callbacks never let an exception through libcurl's C frames: they
// record why they stopped, and perform() turns that into the failure after libcurl has returned.
class Request {
public:
    explicit Request(const std::string& url) : m_url(url) {
        checkAddress(url);
        initialiseCurl();
        m_curl = curl_easy_init();
        if (!m_curl)
            throw TransferFailure(Kind::Other, "Не удалось подготовить запрос: " + url);
        // Both stall values are clamped to at least 1, so a zero in the limits still leaves a
        // one-second, one-byte-per-second stall check; the body ceiling set here is replaced by
        // downloadToFile.
        const TransferLimits& limits = transferLimits();
        set(CURLOPT_URL, url.c_str());
        set(CURLOPT_ERRORBUFFER, m_error);
        set(CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
        set(CURLOPT_PROTOCOLS_STR, kAllowedSchemes);
        set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedSchemes);
#else
        set(CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP));
        set(CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP));
#endif
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_MAXREDIRS, 0L);
        // An empty proxy switches proxies off, the http_proxy/ALL_PROXY environment variables included.
        set(CURLOPT_PROXY, "");
        set(CURLOPT_FORBID_REUSE, 1L);
        set(CURLOPT_USERAGENT, "Korvala");
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
        set(CURLOPT_LOW_SPEED_TIME,
            static_cast<long>(std::max<std::chrono::seconds::rep>(1, limits.stallTime.count())));
        set(CURLOPT_LOW_SPEED_LIMIT, std::max(1L, limits.stallBytesPerSecond));
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.bodyCeiling.count()));
        set(CURLOPT_HEADERFUNCTION, &Request::onHeader);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_WRITEFUNCTION, &Request::onBody);
        set(CURLOPT_WRITEDATA, this);
    }

    ~Request() {
        curl_easy_cleanup(m_curl);
    }

    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // Every option is checked, so a setting libcurl refuses stops the request before anything is
    // sent.
    template <typename Value> void set(CURLoption option, Value value) {
        const CURLcode rc = curl_easy_setopt(m_curl, option, value);
        if (rc != CURLE_OK)
            throw TransferFailure(Kind::Other, std::string("Не удалось подготовить запрос: ") + curl_easy_strerror(rc));
    }

    // An empty sink leaves body bytes accepted and dropped, which is what a HEAD request in
    // fetchContentLength relies on.
    void onData(std::function<bool(const char*, std::size_t)> sink) {
        m_sink = std::move(sink);
    }
    // Only a pointer to the callback is kept, so it must outlive perform(); NOPROGRESS is cleared
    // because libcurl calls no transfer-info function otherwise.
    void onProgress(const DownloadProgress& progress) {
        m_progress = &progress;
        set(CURLOPT_XFERINFOFUNCTION, &Request::onTransferInfo);
        set(CURLOPT_XFERINFODATA, this);
        set(CURLOPT_NOPROGRESS, 0L);
    }

    // A callback's reason to stop the transfer; the first one given is kept.
    void stopBecause(Kind kind, const std::string& message, long status = 0) {
        // The first reason wins: when the sink stops with TooLarge, nothing recorded later by
        // another callback replaces that message.
        if (!m_stop)
            m_stop = std::make_unique<TransferFailure>(kind, message, status);
    }

    // The callback exception is checked first so it leaves unchanged; a recorded reason explains
    // the write or abort error libcurl returns; the status is checked last because an answer
    // without body bytes, such as a HEAD, never reaches onBody.
    void perform() {
        const CURLcode rc = curl_easy_perform(m_curl);
        if (m_callbackException)
            std::rethrow_exception(m_callbackException);
        if (m_stop)
            throw *m_stop;
        if (rc != CURLE_OK)
            throw failureOf(rc);
        const long status = responseStatus();
        if (!isSuccess(status))
            throw statusFailure(status);
    }

    // Stays 0 when no answer arrived; the getinfo result is not checked.
    long responseStatus() const {
        long status = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    // libcurl reports -1 when the server announced no Content-Length, which becomes nullopt.
    std::optional<std::uint64_t> announcedLength() const {
        curl_off_t length = -1;
        if (curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(length);
    }

    const std::string& url() const {
        return m_url;
    }

private:
    TransferFailure statusFailure(long status) const {
        // The server's own status line ("HTTP/1.1 404 Not Found") is the text the user reads.
        const std::string message = m_statusLine.empty() ? "HTTP " + std::to_string(status) : m_statusLine;
        return TransferFailure(Kind::HttpStatus, message, status);
    }

    TransferFailure failureOf(CURLcode rc) const {
        // libcurl fills m_error through CURLOPT_ERRORBUFFER; when it wrote nothing the buffer's
        // first byte is still zero and the generic text for the code is used.
        const std::string detail = m_error[0] ? std::string(m_error) : std::string(curl_easy_strerror(rc));
        switch (rc) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return TransferFailure(Kind::BadAddress, "Недопустимый адрес " + m_url + " (" + detail + ")");
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return TransferFailure(Kind::Connect, "Не удалось подключиться к " + m_url + " (" + detail + ")");
        case CURLE_OPERATION_TIMEDOUT:
            return TransferFailure(Kind::TimedOut,
                                   "Сервер не ответил вовремя, запрос " + m_url + " прерван (" + detail + ")");
        // The status is kept because headers may have arrived before the connection broke.
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
            return TransferFailure(Kind::Truncated,
                                   "Соединение оборвалось до конца ответа на " + m_url + " (" + detail + ")",
                                   responseStatus());
        case CURLE_FILESIZE_EXCEEDED:
            return TransferFailure(Kind::TooLarge, "Ответ на " + m_url + " больше допустимого", responseStatus());
        // Reached only when no reason was recorded, since both callbacks that abort record one
        // first.
        case CURLE_ABORTED_BY_CALLBACK:
            return TransferFailure(Kind::Cancelled, "Загрузка " + m_url + " отменена");
        default:
            return TransferFailure(Kind::Other, "Ошибка запроса " + m_url + " (" + detail + ")", responseStatus());
        }
    }

    // Each header line starting with "HTTP/" replaces the stored one, so after an interim answer
    // the final status line remains; "HTTP/1.1 404 Not Found\r\n" is stored as "HTTP/1.1 404 Not
    // Found". Returning 0 instead of the length makes libcurl abort.
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto* request = static_cast<Request*>(self);
        std::size_t length = size * count;
        std::string_view line(data, length);
        if (line.starts_with("HTTP/")) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.remove_suffix(1);
            try {
                request->m_statusLine.assign(line);
            } catch (...) {
                request->m_callbackException = std::current_exception();
                return 0;
            }
        }
        return length;
    }

    // The status is checked on each body chunk, so the bytes of an error page never reach the sink
    // and the HttpStatus reason is recorded before libcurl reports the write error.
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto* request = static_cast<Request*>(self);
        const std::size_t length = size * count;
        // An error page is never taken for the body.
        const long status = request->responseStatus();
        if (!isSuccess(status)) {
            request->stopBecause(Kind::HttpStatus, request->statusFailure(status).what(), status);
            return CURL_WRITEFUNC_ERROR;
        }
        try {
            if (request->m_sink && !request->m_sink(data, length))
                return CURL_WRITEFUNC_ERROR;
        } catch (...) {
            request->m_callbackException = std::current_exception();
            return CURL_WRITEFUNC_ERROR;
        }
        return length;
    }

    // Negative counts are clamped to 0 before they become unsigned; any non-zero return makes
    // libcurl abort with CURLE_ABORTED_BY_CALLBACK.
    static int onTransferInfo(void* self, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t) {
        auto* request = static_cast<Request*>(self);
        try {
            if (!(*request->m_progress)(static_cast<std::uint64_t>(std::max<curl_off_t>(0, downloaded)),
                                        static_cast<std::uint64_t>(std::max<curl_off_t>(0, downloadTotal)))) {
                request->stopBecause(Kind::Cancelled, "Загрузка " + request->m_url + " отменена");
                return 1;
            }
        } catch (...) {
            request->m_callbackException = std::current_exception();
            return 1;
        }
        return 0;
    }

    std::string m_url;
    CURL* m_curl = nullptr;
    // libcurl writes here through the pointer given in the constructor, so the buffer must stay
    // put for the handle's life, one reason the class cannot be copied.
    char m_error[CURL_ERROR_SIZE] = {};
    std::string m_statusLine;
    std::function<bool(const char*, std::size_t)> m_sink;
    const DownloadProgress* m_progress = nullptr;
    // Held behind a pointer so that "no reason yet" is simply null.
    std::unique_ptr<TransferFailure> m_stop;
    std::exception_ptr m_callbackException;
};

std::string systemMessage(int error) {
    return std::generic_category().message(error);
}

} // namespace

const TransferLimits& transferLimits() {
    return limitsInForce();
}

void setTransferLimitsForTests(const TransferLimits& limits) {
    limitsInForce() = limits;
}

// MAXFILESIZE_LARGE lets libcurl refuse at once when the announced length is too big; the sink's
// own check covers bodies without an announced length.
std::string fetchBody(const std::string& url, std::size_t maxSize) {
    Request request(url);
    request.set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxSize));
    std::string body;
    request.onData([&](const char* data, std::size_t length) {
        // body.size() never exceeds maxSize, so the subtraction cannot wrap: with maxSize 1048576,
        // 1048000 bytes held and a 1000-byte chunk, 576 < 1000 gives TooLarge.
        if (length > maxSize - body.size()) {
            request.stopBecause(TransferFailure::Kind::TooLarge, "Ответ на " + url + " больше допустимого",
                                request.responseStatus());
            return false;
        }
        body.append(data, length);
        return true;
    });
    request.perform();
    return body;
}

std::optional<std::uint64_t> fetchContentLength(const std::string& url) {
    Request request(url);
    // NOBODY turns the GET into a HEAD; perform() still checks the status, so a 404 throws instead
    // of returning nullopt.
    request.set(CURLOPT_NOBODY, 1L);
    request.perform();
    return request.announcedLength();
}

std::filesystem::path partialFileOf(const std::filesystem::path& target) {
    std::filesystem::path partial = target;
    // Appends to the file name without a separator: "update.zip" gives "update.zip.part".
    partial += ".part";
    return partial;
}

void downloadToFile(const std::string& url, const std::filesystem::path& target, const DownloadProgress& progress) {
    namespace fs = std::filesystem;
    Request request(url);
    // Replaces the body ceiling set by the constructor with the much longer download ceiling.
    request.set(CURLOPT_TIMEOUT_MS, static_cast<long>(transferLimits().downloadCeiling.count()));
    if (progress)
        request.onProgress(progress);

    const fs::path partial = partialFileOf(target);
    auto removePartial = [&] {
        std::error_code ignored;
        fs::remove(partial, ignored);
    };

    // trunc discards what an earlier failed attempt left in the partial file.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) {
        // A failed open may leave errno at 0; EACCES is used then so the message still names a
        // cause.
        const int error = errno ? errno : EACCES;
        throw TransferFailure(TransferFailure::Kind::LocalFile,
                              "Не удалось создать файл " + partial.string() + ": " + systemMessage(error));
    }
    request.onData([&](const char* data, std::size_t length) {
        out.write(data, static_cast<std::streamsize>(length));
        if (!out) {
            const int error = errno ? errno : EIO;
            request.stopBecause(TransferFailure::Kind::LocalFile,
                                "Не удалось записать файл " + partial.string() + ": " + systemMessage(error));
            return false;
        }
        return true;
    });

    // The flush surfaces buffered write errors before the rename, and the stream is closed so the
    // file is no longer held open when it is moved; any failure, the callback's exception
    // included, removes the partial file and is rethrown unchanged.
    try {
        request.perform();
        out.flush();
        if (!out) {
            const int error = errno ? errno : EIO;
            throw TransferFailure(TransferFailure::Kind::LocalFile,
                                  "Не удалось записать файл " + partial.string() + ": " + systemMessage(error));
        }
        out.close();
        std::error_code ec;
        fs::rename(partial, target, ec);
        if (ec)
            throw TransferFailure(TransferFailure::Kind::LocalFile,
                                  "Не удалось сохранить файл " + target.string() + ": " + ec.message());
    } catch (...) {
        out.close();
        removePartial();
        throw;
    }
}

} // namespace korvala::net
