// HTTP/1.1 requests for the game's services (remote settings, analytics export, the
// connectivity probe). Every request has a time-out, a cap on the answer's size and on
// redirects, and speaks http or https only, so that a slow, huge or looping server costs at
// most a bounded wait and a bounded buffer.
//
//   sdk::HttpRequest get;
//   get.url = "http://127.0.0.1:8000/config";
//   sdk::Http::Send(get, [](sdk::HttpResponse answer) { ... });   // on the HTTP thread
//
// Send queues the request on the HTTP worker (one thread for all services, requests one after
// another) and calls `done` there; nothing here ever runs on, or waits on, the main thread.
// Perform and Stream block the calling thread: for workers only.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class WorkerQueue;
}  // namespace engine

namespace sdk {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // sent when not empty
    // The whole exchange, connect included, ends after this.
    std::chrono::milliseconds timeout{10000};
    std::chrono::milliseconds connectTimeout{5000};
    // An answer whose body would pass this fails with "answer larger than N bytes".
    size_t maxResponseBytes = size_t(1) << 20;
    long maxRedirects = 3;
    // The body is read and dropped (a probe needs the status only); no size cap applies.
    bool discardBody = false;
};

struct HttpResponse {
    int status = 0;  // the final answer's status; 0 when none came
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string error;                           // why no whole answer came; empty otherwise
    bool Ok() const { return error.empty() && status >= 200 && status < 300; }
    // The header `name` (lower case) or "".
    std::string Header(const std::string& name) const;
};

class Http {
  public:
    using Done = std::function<void(HttpResponse)>;

    // Queues `request` on the HTTP worker; `done` runs there with the answer.
    static void Send(HttpRequest request, Done done);
    // Queues `task` on the HTTP worker, behind the requests queued before it.
    static void Post(std::function<void()> task);
    // Runs `request` on the calling thread.
    static HttpResponse Perform(const HttpRequest& request);
    // A long-lived GET (server-sent events): `onData` gets each piece of the body as it
    // arrives and returns false to end the stream. `stop` set from another thread, followed by
    // Interrupt(stop), ends it too. The request's timeout is ignored; a stream that stays
    // silent for `idleTimeout` is ended as broken.
    static HttpResponse Stream(const HttpRequest& request,
                               const std::function<bool(std::string_view)>& onData,
                               const std::atomic_bool& stop, std::chrono::milliseconds idleTimeout);
    // Wakes the Stream whose `stop` flag this is, so that it sees the flag at once.
    static void Interrupt(const std::atomic_bool& stop);

    // The queue Send runs on from now on (it must outlive the requests); null brings back the
    // HTTP worker's own thread.
    static void SetQueue(engine::WorkerQueue* queue);
};

// True for an absolute http:// or https:// address with a host.
bool IsHttpUrl(std::string_view url);
// `url` fit for a log line: without a user and password before the host and without the query
// and fragment, where addresses carry credentials and tokens.
std::string LoggableUrl(std::string_view url);

}  // namespace sdk
