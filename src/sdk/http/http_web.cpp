// The browser build's HTTP: the page's fetch, which answers between frames. A page cannot block
// on the network, so Perform and Stream report that they cannot run; the services use Send.
#include "sdk/http/http.h"

#ifdef __EMSCRIPTEN__

#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/str.h"
#include "engine/platform/worker_queue.h"

namespace sdk {

namespace {

std::mutex& QueueMutex() {
    static std::mutex mutex;
    return mutex;
}
engine::WorkerQueue*& QueueHook() {
    static engine::WorkerQueue* queue = nullptr;
    return queue;
}

// What a fetch under way keeps until its answer: the request (the header texts fetch points
// into) and the caller's `done`.
struct Exchange {
    HttpRequest request;
    Http::Done done;
    std::vector<std::string> headerParts;  // name, value, name, value...
    // Point into the strings of headerParts, so they are valid only while that vector stays
    // unchanged.
    std::vector<const char*> headerPointers;
};

// "name: value\r\n" lines, names in lower case.
std::map<std::string, std::string> ReadHeaders(emscripten_fetch_t* fetch) {
    std::map<std::string, std::string> headers;
    size_t length = emscripten_fetch_get_response_headers_length(fetch);
    // One character more than the text, for the terminating zero that the call writes; the resize
    // below drops it again.
    std::string text(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
    text.resize(length);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (size_t colon = line.find(':'); colon != std::string_view::npos) {
            std::string name(line.substr(0, colon));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            headers[name] = std::string(value);
        }
        // After a last line without a line break, end is the text's size, so start passes it and
        // the loop ends.
        start = end + 1;
    }
    return headers;
}

// Ends every fetch that was started, on success and on error. It takes the exchange back from
// userData, so the request and the callback are freed on return.
void Finish(emscripten_fetch_t* fetch, bool arrived) {
    std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(fetch->userData));
    HttpResponse answer;
    answer.status = fetch->status;
    // An HTTP error such as 404 comes through onerror too, with `arrived` false, yet it is an
    // answer with headers and body. Only status 0 means that none came.
    if (!arrived && fetch->status == 0) {
        answer.error = "no answer (the page's fetch failed or timed out)";
    } else {
        answer.headers = ReadHeaders(fetch);
        const auto size = static_cast<size_t>(fetch->numBytes);
        // The fetch has loaded the whole body by now, so the cap decides whether it is handed on:
        // a body of exactly maxResponseBytes still is. With discardBody neither the check nor the
        // copy is made.
        if (size > exchange->request.maxResponseBytes && !exchange->request.discardBody)
            answer.error =
                engine::Str("answer larger than ", exchange->request.maxResponseBytes, " bytes");
        else if (!exchange->request.discardBody)
            answer.body.assign(fetch->data, size);
    }
    // Frees the fetch and its data, so it has to follow the copying of headers and body. `done`
    // runs after it and works on the copies alone.
    emscripten_fetch_close(fetch);
    if (exchange->done) exchange->done(std::move(answer));
}

}  // namespace

void Http::Post(std::function<void()> task) {
    std::lock_guard lock(QueueMutex());
    engine::WorkerQueue* queue = QueueHook();
    if (!queue) {
        static auto* own = new engine::WorkerQueue();
        queue = own;
    }
    queue->Post(std::move(task));
}

// Starts a fetch directly, without the worker queue; its answer comes back through Finish. Only a
// refused address is answered by way of Post.
void Http::Send(HttpRequest request, Done done) {
    if (!IsHttpUrl(request.url)) {
        HttpResponse answer;
        answer.error = "not an http:// or https:// address";
        if (done) Post([done, answer] { done(answer); });
        return;
    }
    auto exchange = std::make_unique<Exchange>();
    exchange->request = std::move(request);
    exchange->done = std::move(done);
    for (const std::string& line : exchange->request.headers) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // "Accept:  text/plain" gives "Accept" and "text/plain"; a name with nothing after the
        // colon gets an empty value, so that the parts stay in pairs.
        size_t value = line.find_first_not_of(' ', colon + 1);
        exchange->headerParts.push_back(line.substr(0, colon));
        exchange->headerParts.push_back(value == std::string::npos ? "" : line.substr(value));
    }
    // Taken only once all parts are in: a growing vector moves its strings, and pointers taken
    // earlier would dangle.
    for (const std::string& part : exchange->headerParts)
        exchange->headerPointers.push_back(part.c_str());
    // The null marks the end of the list, since fetch is given no count.
    exchange->headerPointers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    const HttpRequest& r = exchange->request;
    // The method goes into a fixed array; snprintf cuts a longer one and still terminates it.
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", r.method.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(r.timeout.count());
    attr.requestHeaders = exchange->headerPointers.data();
    if (!r.body.empty()) {
        // Only a pointer is passed, so the body has to live until the answer. It does, as part of
        // the exchange on the heap, which stays in place when its ownership is released.
        attr.requestData = r.body.data();
        attr.requestDataSize = r.body.size();
    }
    attr.onsuccess = [](emscripten_fetch_t* fetch) { Finish(fetch, true); };
    attr.onerror = [](emscripten_fetch_t* fetch) { Finish(fetch, false); };
    attr.userData = exchange.get();
    // A copy, so that the address does not depend on the exchange once that has been handed over.
    const std::string url = r.url;
    // The exchange is the fetch's until its answer; Finish takes it back.
    Exchange* sent = exchange.release();
    if (!emscripten_fetch(&attr, url.c_str())) {
        // No fetch took the exchange, so it is taken back here and freed. `done` then runs inside
        // Send, before it returns.
        std::unique_ptr<Exchange> back(sent);
        HttpResponse answer;
        answer.error = "the page could not start a fetch";
        if (back->done) back->done(std::move(answer));
    }
}

// Returns at once with status 0 and an error, so Ok() is false and callers handle it like any
// failed request.
HttpResponse Http::Perform(const HttpRequest&) {
    HttpResponse answer;
    answer.error = "a browser page cannot wait for a request; send it instead";
    return answer;
}

HttpResponse Http::Stream(const HttpRequest&, const std::function<bool(std::string_view)>&,
                          const std::atomic_bool&, std::chrono::milliseconds) {
    HttpResponse answer;
    answer.error = "a browser page cannot hold a stream open on its own thread";
    return answer;
}

// Stream returns at once in this build, so there is never one to wake.
void Http::Interrupt(const std::atomic_bool&) {}

// Steers Post only; fetches do not pass through the queue. After null, the next Post uses the
// built-in queue, which is made once and kept.
void Http::SetQueue(engine::WorkerQueue* queue) {
    std::lock_guard lock(QueueMutex());
    QueueHook() = queue;
}

}  // namespace sdk

#endif  // __EMSCRIPTEN__
