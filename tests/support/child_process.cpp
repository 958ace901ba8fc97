#include "tests/support/child_process.h"

#include <map>
#include <string_view>

#include "framework/module_path.h"
#include "tests/support/results.h"

namespace zeltest {
namespace {

constexpr DWORD kPatienceInMs = 60'000;
constexpr DWORD kPipeBytes = 65'536;
constexpr std::string_view kRoleOption = "--role";

std::map<std::string, CChildRole::Body>& Roles() {
    static std::map<std::string, CChildRole::Body> roles;
    return roles;
}

struct Pipe {
    zel::UniqueHandle read;
    zel::UniqueHandle write;
};

Pipe MakePipe() {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    EXPECT_TRUE(CreatePipe(&read, &write, nullptr, kPipeBytes));
    return {zel::UniqueHandle(read), zel::UniqueHandle(write)};
}

// Lets the next child inherit the handle, and gives its value for the command line.
std::string Bequeath(const zel::UniqueHandle& handle) {
    EXPECT_TRUE(SetHandleInformation(handle.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT));
    return std::to_string(HandleToULong(handle.get()));
}

// The handle is not passed further down, or a grandchild would keep the channel open.
zel::UniqueHandle Inherit(const char* value) {
    zel::UniqueHandle handle(ULongToHandle(std::stoul(value)));
    EXPECT_TRUE(SetHandleInformation(handle.get(), HANDLE_FLAG_INHERIT, 0));
    return handle;
}

}  // namespace

void CChannel::Send(const std::string& message) {
    const auto size = static_cast<DWORD>(message.size());
    const std::string packet = std::string(reinterpret_cast<const char*>(&size), sizeof size) + message;
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(m_hOut.get(), packet.data(), static_cast<DWORD>(packet.size()), &written, nullptr));
}

std::string CChannel::Receive() {
    DWORD size = 0;
    if (!Read(&size, sizeof size)) {
        return {};
    }
    std::string message(size, '\0');
    return Read(message.data(), size) ? message : "";
}

bool CChannel::Read(void* data, DWORD size) {
    for (DWORD done = 0, piece = 0; done < size; done += piece) {
        if (ReadFile(m_hIn.get(), static_cast<BYTE*>(data) + done, size - done, &piece, nullptr) == FALSE) {
            return false;
        }
    }
    return true;
}

void CChannel::SendObject(IUnknown* object) {
    zel::ZelComPtr<IStream> stream;
    ASSERT_OK(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
    EXPECT_OK(CoMarshalInterface(stream.Get(), IID_IUnknown, object, MSHCTX_LOCAL, nullptr, MSHLFLAGS_NORMAL));

    ULARGE_INTEGER size{};
    EXPECT_OK(stream->Seek({}, STREAM_SEEK_CUR, &size));
    EXPECT_OK(stream->Seek({}, STREAM_SEEK_SET, nullptr));
    std::string packet(size.LowPart, '\0');
    EXPECT_OK(stream->Read(packet.data(), size.LowPart, nullptr));
    Send(packet);
}

zel::ZelComPtr<IUnknown> CChannel::ReceiveObject() {
    const std::string packet = Receive();
    zel::ZelComPtr<IStream> stream;
    zel::ZelComPtr<IUnknown> object;
    EXPECT_OK(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
    EXPECT_OK(stream->Write(packet.data(), static_cast<ULONG>(packet.size()), nullptr));
    EXPECT_OK(stream->Seek({}, STREAM_SEEK_SET, nullptr));
    EXPECT_OK(CoUnmarshalInterface(stream.Get(), IID_IUnknown, object.PutVoid()));
    return object;
}

void CChannel::WaitUntilClosed() {
    BYTE ignored = 0;
    while (Read(&ignored, sizeof ignored)) {
    }
}

CChildRole::CChildRole(const char* name, Body body) : m_Name(name) {
    Roles().emplace(name, body);
}

std::optional<int> CChildRole::PlayIfAsked(std::span<char*> commandLine) {
    if (commandLine.size() != 5 || commandLine[1] != kRoleOption) {
        return std::nullopt;
    }
    CChannel parent(Inherit(commandLine[2]), Inherit(commandLine[3]));
    // The arguments come through the channel, which spares them the quoting of a command line.
    Arguments arguments(std::stoul(parent.Receive()));
    for (std::string& argument : arguments) {
        argument = parent.Receive();
    }
    Roles().at(commandLine[4])(parent, arguments);
    return testing::Test::HasFailure() ? 1 : 0;
}

CChildProcess::CChildProcess(const CChildRole& role, const Arguments& arguments) {
    Pipe down = MakePipe();
    Pipe up = MakePipe();
    const std::string options =
        std::string(kRoleOption) + " " + Bequeath(down.read) + " " + Bequeath(up.write) + " \"" + role.Name() + "\"";
    Start(L"\"" + zel::GetOwnModulePath().native() + L"\" " + std::wstring(options.begin(), options.end()));

    m_Channel = CChannel(std::move(up.read), std::move(down.write));
    m_Channel.Send(std::to_string(arguments.size()));
    for (const std::string& argument : arguments) {
        m_Channel.Send(argument);
    }
}

void CChildProcess::Start(std::wstring commandLine) {
    m_hJob.reset(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ASSERT_TRUE(SetInformationJobObject(m_hJob.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Now and then Wine loses a new process before any of the program has run, and reports an internal error.
    DWORD error = ERROR_INTERNAL_ERROR;
    for (int attempt = 0; attempt < 3 && error == ERROR_INTERNAL_ERROR; ++attempt) {
        const BOOL created = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                            nullptr, nullptr, &startup, &started);
        error = created != FALSE ? ERROR_SUCCESS : GetLastError();
    }
    ASSERT_EQ(error, DWORD{ERROR_SUCCESS}) << "CreateProcessW";
    m_hProcess.reset(started.hProcess);
    const zel::UniqueHandle thread(started.hThread);
    EXPECT_TRUE(AssignProcessToJobObject(m_hJob.get(), m_hProcess.get()));
    ResumeThread(thread.get());
}

DWORD CChildProcess::Wait() {
    m_Channel.Close();
    DWORD exitCode = STILL_ACTIVE;
    WaitForSingleObject(m_hProcess.get(), kPatienceInMs);
    GetExitCodeProcess(m_hProcess.get(), &exitCode);
    return exitCode;
}

void CChildProcess::Kill() {
    TerminateProcess(m_hProcess.get(), kKilled);
    WaitForSingleObject(m_hProcess.get(), kPatienceInMs);
}

}  // namespace zeltest
