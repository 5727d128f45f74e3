#pragma once

#include "platform/files/FolderItemRef.h"
#include "platform/net/InternetHeaders.h"
#include "platform/ui/Control.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// An HTTP client placed on a window like a control (it shows nothing).
//
// Get(url, file) starts downloading `url` into `file` and returns at once; the outcome arrives
// later as events on the event loop:
//   Connected()             the connection to the server is up and the request is sent;
//   DownloadComplete(url, httpStatus, headers, file)
//                           the whole answer arrived with a success status (2xx) and `file`
//                           holds its body;
//   Error(code)             the download failed; `file` is then left as it was before (the body
//                           is written beside it and only moved over it when complete).
// Error codes: kErrorNoAddress (103) for an address without a host, which is how a build
// without a network is configured (nothing is contacted), or one that is not http/https or
// whose host cannot be resolved; kErrorLostConnection (102) for a refused, broken or stalled
// connection; kErrorInvalidFile (100) when the file cannot be written; an answer with another
// status than 2xx reports that status (404, 500, ...) and writes nothing.
//
// A Get while another is under way abandons the earlier one without events. Destroying the
// socket abandons what is under way.
class HTTPSocket : public Control {
public:
    enum : int { kErrorInvalidFile = 100, kErrorLostConnection = 102, kErrorNoAddress = 103 };

    HTTPSocket();
    ~HTTPSocket() override;

    // Design settings of the framework's socket. Address and Port are not used by Get, which
    // takes its host and port from the url; Yield has no effect since Get never blocks.
    Property<std::string> Address;
    Property<int> Port{0};
    Property<bool> Yield{false};
    // A download that receives nothing for this long fails with kErrorLostConnection (0: wait
    // for ever).
    Property<int> TimeoutSeconds{30};

    void Get(const std::string& url, const FolderItemRef& file);
    // Abandons the download under way, without events.
    void Close();
    // True while a download is under way.
    bool isBusy() const;

    std::function<void(int code)> Error;
    std::function<void()> Connected;
    std::function<void(const std::string& url, int httpStatus, const InternetHeadersRef& headers,
                       const FolderItemRef& file)>
        DownloadComplete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
