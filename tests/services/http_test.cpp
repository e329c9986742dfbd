// The HTTP layer's address rules: which addresses a request may use, and what of one reaches
// the log.
#include <gtest/gtest.h>

#include <string>

#include "sdk/http/http.h"

namespace sdk {
namespace {

TEST(HttpAddress, OnlyHttpAndHttpsWithAHostAreUsable) {
    struct Case {
        const char* url;
        bool usable;
    };
    for (const Case& c :
         {Case{"http://127.0.0.1:8642/config", true},
          Case{"https://collector.example/v1/logs", true}, Case{"ftp://127.0.0.1/config", false},
          Case{"file:///etc/passwd", false}, Case{"http:///config", false},
          Case{"127.0.0.1:8642", false}, Case{"", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsHttpUrl(c.url), c.usable);
        HttpRequest get;
        get.url = c.url;
        if (!c.usable) {
            EXPECT_EQ(Http::Perform(get).error, "not an http or https address");
        }
    }
}

TEST(HttpAddress, LogLinesLeaveOutCredentialsAndQueries) {
    struct Case {
        const char* url;
        const char* logged;
    };
    for (const Case& c : {Case{"http://127.0.0.1:8642/config", "http://127.0.0.1:8642/config"},
                          Case{"https://user:secret@collector.example/v1/logs",
                               "https://collector.example/v1/logs"},
                          Case{"https://collector.example/v1/logs?api_key=abc#x",
                               "https://collector.example/v1/logs"},
                          Case{"http://host/a@b", "http://host/a@b"}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(LoggableUrl(c.url), c.logged);
    }
}

}  // namespace
}  // namespace sdk
