#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::testing {

// An HTTP server on the loopback interface for tests (never any other address). It answers every
// request with the answer set last, or holds the connection open without a word (stall), and
// remembers each request line. It runs on the event loop of the test's main thread.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Every later request gets this status and body (with Content-Length, then the connection
    // closes).
    void answer(int status, const std::string& body);
    // Every later request is read and never answered.
    void stall();

    // "http://127.0.0.1:<port><path>".
    std::string url(const std::string& path) const;
    // The request lines received ("GET /path HTTP/1.1"), oldest first.
    std::vector<std::string> requests() const;

    // An address on the loopback interface where nothing listens (a port just given up).
    static std::string unreachableUrl(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::testing
