/*
 * Carries out blocking HTTP requests with libcurl and runs queued ones on a worker queue. Send
 * wraps Perform in a task for Post. Perform and Stream both end in Run, which uses one curl handle
 * per request and lets curl's callbacks fill the response through a Transfer. A stream also has a
 * data callback and a stop flag, and its socket is listed under that flag's address so that
 * Interrupt can reach it from another thread. The queue hook and the socket map each have their
 * own mutex.
 */
#include "sdk/http/http.h"

// The desktop's HTTP is libcurl's; the browser build has its own (http_web.cpp).
#ifndef __EMSCRIPTEN__

#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <mutex>

#include <curl/curl.h>
#include <openssl/crypto.h>

#include "engine/core/str.h"
#include "engine/platform/worker_queue.h"

namespace sdk {

namespace {

// A request may still be under way on a worker when the game exits (nothing waits for one).
// OpenSSL's own exit handler would free its tables under it, so it is switched off: the
// process ends, and the system takes back the memory.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Has to come before curl_global_init, which may initialise OpenSSL itself: once that has
        // happened without this option, the exit handler is already registered.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

std::mutex& QueueMutex() {
    static std::mutex m;
    return m;
}
engine::WorkerQueue*& QueueHook() {
    static engine::WorkerQueue* queue = nullptr;
    return queue;
}

// The sockets of the streams under way, by their stop flags, so Interrupt can wake one.
std::mutex& StreamsMutex() {
    static std::mutex m;
    return m;
}
// The key is the flag's address, not its value, so streams running at the same time each need a
// flag of their own.
std::map<const std::atomic_bool*, curl_socket_t>& StreamSockets() {
    static std::map<const std::atomic_bool*, curl_socket_t> sockets;
    return sockets;
}

// What curl's callbacks get as their user pointer. It lives on Run's stack, which is long enough
// because the handle is cleaned up before Run returns. onData and stop are null for a plain
// request; tooLarge tells Run that OnBody broke off because of the size cap.
struct Transfer {
    const HttpRequest* request = nullptr;
    HttpResponse* response = nullptr;
    const std::function<bool(std::string_view)>* onData = nullptr;
    const std::atomic_bool* stop = nullptr;
    bool tooLarge = false;
};

// Returning fewer bytes than were received makes curl abort with CURLE_WRITE_ERROR; the stop flag,
// a false from onData and the size cap all end a transfer this way. With a cap of 1000 and 900
// bytes held, a piece of 100 is appended and one of 101 is refused whole.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (t->onData) {
        if (t->stop && t->stop->load()) return 0;
        return (*t->onData)(std::string_view(data, bytes)) ? bytes : 0;
    }
    if (t->request->discardBody) return bytes;
    if (t->response->body.size() + bytes > t->request->maxResponseBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->response->body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    // A new status line starts the headers of the next answer (after a redirect).
    if (line.rfind("HTTP/", 0) == 0) t->response->headers.clear();
    // Lines without a colon, such as the blank one that ends the headers, are passed over.
    // "Content-Type: text/html\r\n" is stored as "content-type" with "text/html"; a name that
    // comes twice keeps its last value.
    size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
        std::string name(line.substr(0, colon));
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
            value.remove_suffix(1);
        t->response->headers[name] = std::string(value);
    }
    return size * count;
}

// curl calls this even while no data arrives, so a set flag ends a silent stream too, where OnBody
// would not run. A nonzero return aborts the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->stop && t->stop->load() ? 1 : 0;
}

// Lists the socket before curl connects it, so Interrupt can also reach a stream that is still
// connecting. A later socket of the same stream, after a redirect for example, takes the entry
// over.
curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* t = static_cast<Transfer*>(user);
    curl_socket_t fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd != CURL_SOCKET_BAD && t->stop) {
        std::lock_guard lock(StreamsMutex());
        StreamSockets()[t->stop] = fd;
    }
    return fd;
}

int OnCloseSocket(void* user, curl_socket_t fd) {
    auto* t = static_cast<Transfer*>(user);
    if (t->stop) {
        std::lock_guard lock(StreamsMutex());
        // Erased only while the entry still names this socket, since a newer one may have replaced
        // it. This comes before close(): the system may reuse the number at once, and Interrupt
        // would then shut down a stranger's socket.
        auto found = StreamSockets().find(t->stop);
        if (found != StreamSockets().end() && found->second == fd) StreamSockets().erase(found);
    }
    return close(fd);
}

HttpResponse Run(const HttpRequest& request, const std::function<bool(std::string_view)>* onData,
                 const std::atomic_bool* stop, std::chrono::milliseconds idleTimeout) {
    HttpResponse response;
    if (!IsHttpUrl(request.url)) {
        response.error = "not an http or https address";
        return response;
    }
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "no HTTP handle";
        return response;
    }
    Transfer t{&request, &response, onData, stop};
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers)
        headers = curl_slist_append(headers, h.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // The same limit for redirects, so that a server cannot lead the request on to another scheme
    // that curl knows.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its time-outs, which do not suit requests on worker
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, request.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "catwalk-crown/" CATWALK_VERSION);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method != "GET")
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (!request.body.empty()) {
        // curl keeps only the pointer, so the request must stay unchanged until curl_easy_perform
        // returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    if (onData) {
        // A stream has no end of its own: it is broken when it stays silent too long.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // curl counts whole seconds and takes 0 as "no limit", hence the minimum of 1: 2500 ms
        // becomes 2, and 400 ms becomes 1.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                         long(std::max<int64_t>(1, idleTimeout.count() / 1000)));
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
        curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &t);
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, OnCloseSocket);
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &t);
    } else {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.timeout.count()));
        // Refuses an answer whose announced length is over the cap before its body is read; OnBody
        // catches those that announce none.
        if (!request.discardBody)
            curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxResponseBytes));
    }

    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = engine::Str("answer larger than ", request.maxResponseBytes, " bytes");
        // A write error is a stream's ordinary end, from onData's false or the stop flag, and
        // leaves the error empty. An abort through OnProgress has another code and does set it.
        response.body.clear();
    } else if (code != CURLE_OK && !(onData && code == CURLE_WRITE_ERROR)) {
        response.error = curl_easy_strerror(code);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

}  // namespace

void Http::Post(std::function<void()> task) {
    // Held until the task is queued, so once SetQueue has returned no further task reaches the
    // queue it replaced.
    std::lock_guard lock(QueueMutex());
    engine::WorkerQueue* queue = QueueHook();
    if (!queue) {
        // Never stopped: a request under way ends by its own time-out, and the game's exit must
        // not wait for it.
        static auto* own = new engine::WorkerQueue();
        queue = own;
    }
    queue->Post(std::move(task));
}

void Http::Send(HttpRequest request, Done done) {
    // The task owns the request and the callback, so the caller's copies may go at once. Failures
    // reach `done` as well, with the error set.
    Post([request = std::move(request), done = std::move(done)] {
        HttpResponse answer = Perform(request);
        if (done) done(std::move(answer));
    });
}

HttpResponse Http::Perform(const HttpRequest& request) {
    return Run(request, nullptr, nullptr, {});
}

HttpResponse Http::Stream(const HttpRequest& request,
                          const std::function<bool(std::string_view)>& onData,
                          const std::atomic_bool& stop, std::chrono::milliseconds idleTimeout) {
    return Run(request, &onData, &stop, idleTimeout);
}

// The flag must be set before this call, or the woken stream finds nothing to stop for. The socket
// is shut down and not closed, because closing it is left to OnCloseSocket; the lock keeps that
// from happening in between. Without a listed socket nothing happens.
void Http::Interrupt(const std::atomic_bool& stop) {
    std::lock_guard lock(StreamsMutex());
    auto found = StreamSockets().find(&stop);
    if (found != StreamSockets().end()) shutdown(found->second, SHUT_RDWR);
}

void Http::SetQueue(engine::WorkerQueue* queue) {
    std::lock_guard lock(QueueMutex());
    QueueHook() = queue;
}

}  // namespace sdk

#endif  // __EMSCRIPTEN__
