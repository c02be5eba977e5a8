#pragma once
// The system's utility functions: ids, the local id, folders, ending programs,
// reboot and shutdown, check values.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

class TArithmeticFunction {
public:
    // A new random id, never 0 or all ones (those mean "no id" in messages).
    static uint64_t CreateID();
    // The same for the ids that travel as 32 bits (scroll titles).
    static uint32_t CreateID32();
    // The MAC text ("AA-BB-CC-DD-EE-FF") of network adapter Index_n32i; only the
    // first adapter (index 0) is known here; empty when there is none.
    static std::string GetNetCardMac(int Index_n32i);
    // The local id of a MAC text (':' or '-' between the pairs). Without a usable
    // text the id comes from the machine's own identity, so it stays the same
    // across starts.
    static uint64_t CreateLocalID(std::string_view Mac_s8i);
    static bool MakeDir(const std::filesystem::path& folder);

    // Ends the program that holds the window of that caption; true when it is gone
    // (or there was none).
    static bool TerminateApplication(std::string_view caption);

    // Office engines the host started are recorded (pid and start time) in
    // <systemDir>/Office/Engines.ifm; ending them ends exactly those, never a
    // reused pid or a user's own office program, and clears the record.
    static bool RecordOfficeEngine(const std::filesystem::path& systemDir, int pid);
    static int TerminateOfficeExe(const std::filesystem::path& systemDir);
    static int TerminateWPSExe(const std::filesystem::path& systemDir) { return TerminateOfficeExe(systemDir); }

    // Starts an existing executable file in its own folder, the command line
    // split into arguments as a shell would but never run by one, and waits a
    // little over 2 s for a new top-level window of the started process: its
    // X window id, 0 when none came, the file is no executable or the command
    // line does not split (an unbalanced quote).
    static uint64_t ExecuteEXEFile(const std::filesystem::path& program, std::u16string_view commandLine);
    // The first mapped, viewable, non-empty top-level of the process; 0 for none.
    static uint64_t GetHWNDByProcessID(uint32_t processId);
    // The executable of the process owning the window; empty when unknown.
    static std::filesystem::path GetApplicationFileName(uint64_t window);

    static bool RebootWindows();
    static bool Shutdown();

    // A check value over a buffer, compared to see whether data changed.
    static std::string Calculation_BufferProof(std::span<const uint8_t> buffer);
    // The upper-case hexadecimal MD5 of a text's bytes.
    static std::string MD5Text(std::string_view text);
};
