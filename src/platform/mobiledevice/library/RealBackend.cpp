// Real phones through libimobiledevice: device events from usbmuxd, the pairing check and the
// session through lockdown, the file service through its AFC client. Without usbmuxd running the
// subscription still succeeds and simply never reports a phone.

#include "platform/mobiledevice/library/Library.h"

#ifdef MELODRIFT_HAVE_LIBIMOBILEDEVICE

#include <libimobiledevice/afc.h>
#include <libimobiledevice/libimobiledevice.h>
#include <libimobiledevice/lockdown.h>
#include <usbmuxd.h>

#include <cstdlib>

namespace platform::mobiledevice {

namespace {

// The name this program gives itself when it opens a lockdown client.
constexpr const char* kLabel = "melodrift";

int32_t code(int error) { return static_cast<int32_t>(error); }

// Owns one AFC client and frees it when destroyed, which happens when the connection handle is
// closed or the device's handles are dropped. Error codes from the AFC client are passed on as
// plain numbers.
class RealConnection : public Connection {
public:
    explicit RealConnection(afc_client_t client) : m_client(client) {}
    ~RealConnection() override { afc_client_free(m_client); }

    int32_t deviceInfo(Pairs& pairs) override
    {
        char** list = nullptr;
        const afc_error_t error = afc_get_device_info(m_client, &list);
        return take(error, list, pairs);
    }
    int32_t fileInfo(const std::string& path, Pairs& pairs) override
    {
        char** list = nullptr;
        const afc_error_t error = afc_get_file_info(m_client, path.c_str(), &list);
        return take(error, list, pairs);
    }
    int32_t open(const std::string& path, uint64_t mode, uint64_t& fileRef) override
    {
        // The write mode creates a missing file and empties an existing one.
        const afc_file_mode_t afcMode = mode == kAFCModeRead ? AFC_FOPEN_RDONLY : AFC_FOPEN_WRONLY;
        return code(afc_file_open(m_client, path.c_str(), afcMode, &fileRef));
    }
    // length is replaced by the count actually read, and only on success; after an error it still
    // holds the requested size.
    int32_t read(uint64_t fileRef, char* buffer, uint32_t& length) override
    {
        uint32_t got = 0;
        const afc_error_t error = afc_file_read(m_client, fileRef, buffer, length, &got);
        if (error != AFC_E_SUCCESS)
            return code(error);
        length = got;
        return 0;
    }
    // The client may take fewer bytes than offered, so the loop sends the rest. Of 10 bytes with 6
    // taken, the next round sends 4 from data + 6. A round that reports success but takes nothing
    // ends with kMDErrorIO, since the loop would otherwise never finish.
    int32_t write(uint64_t fileRef, const char* data, uint32_t length) override
    {
        uint32_t written = 0;
        while (written < length) {
            uint32_t now = 0;
            const afc_error_t error = afc_file_write(m_client, fileRef, data + written, length - written, &now);
            if (error != AFC_E_SUCCESS)
                return code(error);
            if (now == 0)
                return kMDErrorIO;
            written += now;
        }
        return 0;
    }
    int32_t close(uint64_t fileRef) override { return code(afc_file_close(m_client, fileRef)); }
    int32_t remove(const std::string& path) override { return code(afc_remove_path(m_client, path.c_str())); }
    int32_t rename(const std::string& from, const std::string& to) override
    {
        return code(afc_rename_path(m_client, from.c_str(), to.c_str()));
    }

private:
    // Copies a null-terminated list of alternating keys and values into pairs, then frees it. For
    // key, value, key, value, null it reads at 0 and 2 and stops at 4. A last key without a value
    // is left out, because the loop needs both entries.
    static int32_t take(afc_error_t error, char** list, Pairs& pairs)
    {
        if (error != AFC_E_SUCCESS)
            return code(error);
        for (size_t i = 0; list && list[i] && list[i + 1]; i += 2)
            pairs.emplace_back(list[i], list[i + 1]);
        afc_dictionary_free(list);
        return 0;
    }
    afc_client_t m_client;
};

// One phone, known by its udid. m_device is the open device and m_lockdown the client made on it;
// null means not open. startSession needs the first, while validatePairing, stopSession and
// startService need the second, and each answers kMDErrorNotConnected without it.
class RealDevice : public Device {
public:
    explicit RealDevice(std::string udid) : m_udid(std::move(udid)) {}
    ~RealDevice() override { disconnect(); }

    const std::string& udid() const { return m_udid; }

    int32_t connect() override
    {
        // Ends an earlier connection first, so connecting twice leaks neither handle. On a first
        // connect this returns kMDErrorNotConnected, which does not matter here.
        disconnect();
        const idevice_error_t error = idevice_new_with_options(&m_device, m_udid.c_str(), IDEVICE_LOOKUP_USBMUX);
        if (error != IDEVICE_E_SUCCESS) {
            m_device = nullptr;
            return code(error);
        }
        const lockdownd_error_t lockdown = lockdownd_client_new(m_device, &m_lockdown, kLabel);
        // m_device stays open after this failure; the next connect, a disconnect or the destructor
        // frees it.
        if (lockdown != LOCKDOWN_E_SUCCESS) {
            m_lockdown = nullptr;
            return code(lockdown);
        }
        return 0;
    }
    // usbmuxd keeps the pair records; one for this phone means this computer was paired with it.
    int32_t isPaired() override
    {
        char* record = nullptr;
        uint32_t size = 0;
        const bool found = usbmuxd_read_pair_record(m_udid.c_str(), &record, &size) == 0 && record && size > 0;
        // The record is allocated for the caller and must be freed here; when none was found the
        // pointer is still null, which free accepts.
        std::free(record);
        return found ? 1 : 0;
    }
    int32_t validatePairing() override
    {
        if (!m_lockdown)
            return kMDErrorNotConnected;
        return code(lockdownd_validate_pair(m_lockdown, nullptr));
    }
    // A session needs the handshake that proves the pairing, which the plain client skipped.
    int32_t startSession() override
    {
        if (!m_device)
            return kMDErrorNotConnected;
        // The plain client from connect is replaced by one with the handshake. If that fails, no
        // lockdown client is left, but the device stays open, so startSession can be tried again
        // without a new connect.
        if (m_lockdown)
            lockdownd_client_free(m_lockdown);
        m_lockdown = nullptr;
        const lockdownd_error_t error = lockdownd_client_new_with_handshake(m_device, &m_lockdown, kLabel);
        if (error != LOCKDOWN_E_SUCCESS) {
            m_lockdown = nullptr;
            return code(error);
        }
        return 0;
    }
    // Frees only the lockdown client. The device stays open, so a new session can follow without
    // another connect.
    int32_t stopSession() override
    {
        if (!m_lockdown)
            return kMDErrorNotConnected;
        lockdownd_client_free(m_lockdown);
        m_lockdown = nullptr;
        return 0;
    }
    int32_t disconnect() override
    {
        // The lockdown client talks through the device, so it is freed first. Both pointers are
        // cleared, which makes a repeated call harmless.
        if (m_lockdown)
            lockdownd_client_free(m_lockdown);
        m_lockdown = nullptr;
        if (!m_device)
            return kMDErrorNotConnected;
        idevice_free(m_device);
        m_device = nullptr;
        return 0;
    }
    int32_t startService(const std::string& name, std::shared_ptr<void>& value) override
    {
        if (!m_lockdown)
            return kMDErrorNotConnected;
        lockdownd_service_descriptor_t service = nullptr;
        const lockdownd_error_t error = lockdownd_start_service(m_lockdown, name.c_str(), &service);
        if (error != LOCKDOWN_E_SUCCESS)
            return code(error);
        // A shared_ptr<void> does not know how to free a descriptor, so it carries its own
        // deleter, which runs when the last owner lets go.
        value = std::shared_ptr<void>(service, [](void* s) {
            lockdownd_service_descriptor_free(static_cast<lockdownd_service_descriptor_t>(s));
        });
        return 0;
    }
    int32_t openFileService(const std::shared_ptr<void>& service, std::unique_ptr<Connection>& connection) override
    {
        if (!m_device)
            return kMDErrorNotConnected;
        afc_client_t client = nullptr;
        // The cast undoes the one startService made when it stored the descriptor as void. The
        // descriptor stays owned by the service; the new client belongs to the RealConnection.
        const afc_error_t error =
            afc_client_new(m_device, static_cast<lockdownd_service_descriptor_t>(service.get()), &client);
        if (error != AFC_E_SUCCESS)
            return code(error);
        connection = std::make_unique<RealConnection>(client);
        return 0;
    }

private:
    std::string m_udid;
    idevice_t m_device = nullptr;
    lockdownd_client_t m_lockdown = nullptr;
};

// Events arrive on libusbmuxd's own thread. Only phones on a cable count: one reached over the
// network would come and go with the wireless link.
void onEvent(const idevice_event_t* event, void*)
{
    if (!event || !event->udid || event->conn_type != CONNECTION_USBMUXD)
        return;
    Registry& registry = Registry::get();
    Device* device = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(registry.mutex);
        // A phone is adopted once per udid, so one that is unplugged and plugged in again keeps
        // its handle. The dynamic_cast skips devices of another backend, which stay registered
        // after a swap.
        for (auto& [handle, known] : registry.devices) {
            auto* real = dynamic_cast<RealDevice*>(known.get());
            if (real && real->udid() == event->udid)
                device = real;
        }
        if (!device)
            device = registry.adopt(std::make_unique<RealDevice>(event->udid));
    }
    // An event that is neither an add nor a remove goes out as 3, which matches neither declared
    // message.
    uint32_t message = 3;
    if (event->event == IDEVICE_DEVICE_ADD)
        message = kMDMessageConnected;
    else if (event->event == IDEVICE_DEVICE_REMOVE)
        message = kMDMessageDisconnected;
    // Called after the block above has released the lock, so subscribers do not run under it.
    registry.deliver(device, message);
}

class RealBackend : public Backend {
public:
    // This code becomes the result of the first AMDeviceNotificationSubscribe, which drops its
    // subscription if it is not 0.
    int32_t start() override { return code(idevice_event_subscribe(onEvent, nullptr)); }
    void stop() override { idevice_event_unsubscribe(); }
};

} // namespace

std::unique_ptr<Backend> makeRealBackend() { return std::make_unique<RealBackend>(); }

} // namespace platform::mobiledevice

#else

namespace platform::mobiledevice {

// Null makes useBackend fall back to the simulated phones.
std::unique_ptr<Backend> makeRealBackend() { return nullptr; }

} // namespace platform::mobiledevice

#endif
