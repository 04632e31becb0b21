// The update commands against a release-feed double over HTTPS: states,
// sentences, progress events and the installer hand-over.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "api_double.h"
#include "test_ca.h"
#include "test_signatures.h"
#include "updates/update_commands.h"
#include "updates/update_service.h"
#include "updates/update_state.h"
#include "host/context.h"
#include "host/event_sink.h"
#include "host/managed_state.h"
#include "main/startup.h"

namespace tarvo {
namespace {

using testing::ApiDouble;

// The sentences below are compared byte for byte with command payloads, so any change to the
// product's wording must be copied here.
constexpr const char* kCheckBusy = "Uma atualização já está sendo instalada.";
constexpr const char* kCheckFailed =
    "Não foi possível verificar atualizações. Confira sua conexão ou tente novamente mais tarde.";
constexpr const char* kCheckerFailed = "Não foi possível iniciar o verificador de atualizações.";
constexpr const char* kInstallBusy = "A atualização já está em andamento.";
constexpr const char* kNoUpdate = "Verifique as atualizações antes de instalar.";
constexpr const char* kInstallFailed =
    "A atualização não foi instalada. Verifique a conexão e tente novamente; a versão atual continua disponível.";

// Encodes bytes in standard base64 with padding. The length libsodium gives counts the trailing
// NUL that sodium_bin2base64 writes, so the string is cut by one to drop it.
std::string base64(std::string_view bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}

// Resident memory of this process in bytes.
std::uint64_t resident_bytes() {
    // The second field of statm is the resident page count, which is multiplied by the page size;
    // if the file cannot be read, both stay 0.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// What the fake launcher saw for one installer start: the script path and install mode it was
// given, plus the script's bytes and permission bits, read at the moment of the call.
struct Launch {
    std::string script;
    std::string mode;
    std::string content;
    unsigned mode_bits = 0;
};

class UpdateCommands : public ::testing::Test {
protected:
    // One feed double serves the whole suite. A null from start leaves feed_ null, and every test
    // then skips in SetUp.
    static void SetUpTestSuite() {
        feed_ = ApiDouble::start(TARVO_NODE, TARVO_UPDATE_FEED, kTestServerCert, kTestServerKey, kTestCaPem).release();
    }
    static void TearDownTestSuite() {
        delete feed_;
        feed_ = nullptr;
    }

    // Each test gets a cleared feed log and fresh update state, service and sink, so no pending
    // update or install flag carries over between tests.
    void SetUp() override {
        if (!feed_) GTEST_SKIP() << "feed double not available";
        feed_->reset();
        updates_ = std::make_shared<UpdateState>();
        service_ = std::make_shared<UpdateService>();
        // The service trusts only the test CA and verifies with the test public key. The fourth
        // field plays the running version: offers of 1.1.1 or lower answer null below.
        service_->settings = {feed_->url() + "/velunda/latest.json", base64(k_a_pub), "passive", "1.1.1", kTestCaPem};
        // Stalled feeds and downloads fail after these 3 seconds rather than hanging the test.
        service_->deadline = std::chrono::milliseconds(3000);
        // The fake start records the launch instead of running the script. It reads content and
        // mode first because it then deletes the script's folder, so nothing the download wrote is
        // left behind.
        service_->launcher.start = [this](const std::string& script, const std::string& mode) {
            std::lock_guard lock(mutex_);
            Launch launch{script, mode, {}, 0};
            std::ifstream in(script, std::ios::binary);
            launch.content.assign(std::istreambuf_iterator<char>(in), {});
            struct stat info{};
            if (stat(script.c_str(), &info) == 0) launch.mode_bits = info.st_mode & 0777;
            launches_.push_back(launch);
            std::filesystem::remove_all(std::filesystem::path(script).parent_path());
            return true;
        };
        // Counts the requests to end the process instead of exiting the test binary.
        service_->launcher.end_process = [this] {
            std::lock_guard lock(mutex_);
            ++ended_;
        };
        auto events = std::make_shared<EventSink>();
        // Runs on whatever thread emits progress. Each event must be the progress event, and the
        // resident memory is sampled at every one, so peak_resident_ tracks the highest value seen
        // during a download.
        events->bind([this](const std::string& event, const std::string& payload) {
            std::lock_guard lock(mutex_);
            EXPECT_EQ(event, kUpdateProgressEvent);
            events_.push_back(nlohmann::ordered_json::parse(payload));
            peak_resident_ = std::max(peak_resident_, resident_bytes());
            return true;
        });
        // The commands reach the state, the service and the sink only through this ManagedState,
        // which run passes in every CommandCall.
        state_ = std::make_unique<ManagedState>();
        state_->manage(updates_);
        state_->manage(service_);
        state_->manage(events);
    }

    // The body is base64 so that any bytes survive the JSON control call. The mode chooses how the
    // double serves the path; the tests use plain, fail, stall, chunked, truncate, endless and
    // huge.
    void serve(const std::string& path, std::string_view body, const char* mode = "plain") {
        feed_->set_switch({{"path", path}, {"body", base64(body)}, {"mode", mode}});
    }
    void offer(const std::string& version, const std::string& signature = k_prehashed_minisig,
               const std::string& notes = "Correções de recargas", const std::string& file = "package.sh") {
        nlohmann::json feed = {{"version", version},
                               {"notes", notes},
                               {"platforms",
                                {{update_platform_key(),
                                  {{"url", feed_->url() + "/pacotes/" + file}, {"signature", base64(signature)}}}}}};
        serve("/velunda/latest.json", feed.dump());
    }

    // The responder may answer from another thread. Waiting on the future keeps the local promise
    // alive until it is set, and it makes every command call synchronous for the test.
    CommandAnswer run(void (*command)(CommandCall&)) {
        std::promise<CommandAnswer> answer;
        CommandCall call{"command", "{}", "main", Responder([&](CommandAnswer a) { answer.set_value(std::move(a)); }),
                         state_.get(), nullptr};
        command(call);
        return answer.get_future().get();
    }
    CommandAnswer check() { return run(&check_desktop_update_command); }
    CommandAnswer install() { return run(&install_desktop_update_command); }

    // True once the double has logged a request for the default package, which shows the download
    // has started.
    bool package_requested() {
        for (const auto& entry : feed_->log())
            if (entry["path"] == "/pacotes/package.sh") return true;
        return false;
    }

    static ApiDouble* feed_;
    std::shared_ptr<UpdateState> updates_;
    std::shared_ptr<UpdateService> service_;
    std::unique_ptr<ManagedState> state_;
    // Guards the four records below, which the callbacks fill from other threads. Tests read them
    // unlocked only after the command has answered.
    std::mutex mutex_;
    std::vector<Launch> launches_;
    std::vector<nlohmann::ordered_json> events_;
    int ended_ = 0;
    std::uint64_t peak_resident_ = 0;
};

ApiDouble* UpdateCommands::feed_ = nullptr;

TEST_F(UpdateCommands, CheckAnswersTheNewerVersionAndANewerCheckClearsIt) {
    offer("1.2.0");
    const CommandAnswer found = check();
    ASSERT_TRUE(found.ok) << found.payload;
    EXPECT_EQ(found.payload, R"({"version":"1.2.0","notes":"Correções de recargas"})");
    // The found release is remembered, and install uses it.
    EXPECT_TRUE(updates_->pending.has_value());

    // An offer equal to the running version both answers null and forgets the earlier find.
    offer("1.1.1");
    const CommandAnswer none = check();
    ASSERT_TRUE(none.ok) << none.payload;
    EXPECT_EQ(none.payload, "null");
    EXPECT_FALSE(updates_->pending.has_value());
    EXPECT_EQ(install().payload, kNoUpdate);

    offer("1.0.9");
    EXPECT_EQ(check().payload, "null");
}

TEST_F(UpdateCommands, FailedChecksKeepTheEarlierFind) {
    offer("1.3.0");
    ASSERT_TRUE(check().ok);
    // Three feed failures (bad JSON, an error reply and a stall) each give the same sentence and
    // leave the remembered 1.3.0 in place.
    serve("/velunda/latest.json", "{ não é json", "plain");
    EXPECT_EQ(check().payload, kCheckFailed);
    serve("/velunda/latest.json", "", "fail");
    EXPECT_EQ(check().payload, kCheckFailed);
    // A feed that never answers fails at the deadline.
    serve("/velunda/latest.json", "", "stall");
    EXPECT_EQ(check().payload, kCheckFailed);
    ASSERT_TRUE(updates_->pending.has_value());
    EXPECT_EQ(updates_->pending->version, "1.3.0");

    // A public key that is not valid base64 fails before any request and gives a different
    // sentence, still without touching the find.
    service_->settings.pubkey = "inválida";
    EXPECT_EQ(check().payload, kCheckerFailed);
    EXPECT_EQ(updates_->pending->version, "1.3.0");
}

// The product's service trusts the certificate file the API client trusts:
// a feed on the group's own server with its self-signed certificate.
TEST_F(UpdateCommands, TheProductServiceTrustsTheApiCertificateFile) {
    offer("1.2.0");
    AppContext context;
    context.version = "1.1.1";
    context.updates.endpoints = {feed_->url() + "/velunda/latest.json"};
    context.updates.pubkey = base64(k_a_pub);
    context.updates.install_mode = "passive";
    // The pid in the name keeps parallel test processes from sharing the file. It is removed
    // before the assert, so a failed read does not leave it behind.
    const std::filesystem::path ca = std::filesystem::temp_directory_path() / ("tarvo-ca-" + std::to_string(getpid()));
    std::ofstream(ca) << kTestCaPem;
    const std::optional<std::string> pem = read_ca_file(ca.string());
    std::filesystem::remove(ca);
    ASSERT_TRUE(pem);

    *service_ = update_service_from(context, 022, *pem);
    // The assignment replaced the whole service, so the short deadline is set again.
    service_->deadline = std::chrono::milliseconds(3000);
    const CommandAnswer found = check();
    ASSERT_TRUE(found.ok) << found.payload;
    EXPECT_EQ(found.payload, R"({"version":"1.2.0","notes":"Correções de recargas"})");

    *service_ = update_service_from(context, 022);  // the system's store alone does not know the server
    service_->deadline = std::chrono::milliseconds(3000);
    EXPECT_EQ(check().payload, kCheckFailed);
}

TEST_F(UpdateCommands, InstallWithoutACheckIsRefused) {
    const CommandAnswer answer = install();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.payload, kNoUpdate);
    EXPECT_FALSE(updates_->installing.load());
}

TEST_F(UpdateCommands, InstallDownloadsVerifiesAndHandsTheScriptToTheInstaller) {
    offer("1.2.0");
    ASSERT_TRUE(check().ok);
    serve("/pacotes/package.sh", k_package_sh);
    const CommandAnswer answer = install();
    ASSERT_TRUE(answer.ok) << answer.payload;
    // The fake start returned true, but end_process only counts, so the command still answers.
    EXPECT_EQ(answer.payload, "null");  // the fake installer start returns
    ASSERT_EQ(launches_.size(), 1u);
    EXPECT_EQ(launches_[0].content, k_package_sh);
    EXPECT_EQ(launches_[0].mode, "passive");
    // The downloaded script must be owner-only rwx when it is handed over.
    EXPECT_EQ(launches_[0].mode_bits, 0700u);
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(updates_->installing.load());

    // The first event carries the Content-Length as total, and the one before last has reached it.
    // The final event resets downloaded to 0 with a null total and finished true.
    ASSERT_GE(events_.size(), 2u);
    const std::uint64_t size = std::string_view(k_package_sh).size();
    EXPECT_EQ(events_.front()["total"], size);
    EXPECT_EQ(events_[events_.size() - 2]["downloaded"], size);
    EXPECT_EQ(events_.back().dump(), R"({"downloaded":0,"total":null,"finished":true})");
}

TEST_F(UpdateCommands, DownloadWithoutContentLengthReportsARunningTotal) {
    const std::string package = std::string(k_package_sh);
    offer("1.2.0");
    ASSERT_TRUE(check().ok);
    serve("/pacotes/package.sh", package, "chunked");
    ASSERT_TRUE(install().ok);
    ASSERT_GE(events_.size(), 3u);
    std::uint64_t last = 0;
    // Every event except the final one must have a null total, be unfinished and grow strictly.
    // The last of them must equal the full package size.
    for (std::size_t i = 0; i + 1 < events_.size(); ++i) {
        EXPECT_TRUE(events_[i]["total"].is_null());
        EXPECT_FALSE(events_[i]["finished"].get<bool>());
        EXPECT_GT(events_[i]["downloaded"].get<std::uint64_t>(), last);
        last = events_[i]["downloaded"].get<std::uint64_t>();
    }
    EXPECT_EQ(last, package.size());
    EXPECT_EQ(events_.back().dump(), R"({"downloaded":0,"total":null,"finished":true})");
}

TEST_F(UpdateCommands, BrokenDownloadEndsWithoutTheFinalEvent) {
    offer("1.2.0");
    ASSERT_TRUE(check().ok);
    // A body cut short never produces the finished event, and neither does an error reply. Neither
    // launches anything.
    serve("/pacotes/package.sh", std::string(4096, 'x'), "truncate");
    EXPECT_EQ(install().payload, kInstallFailed);
    for (const auto& event : events_) EXPECT_FALSE(event["finished"].get<bool>());
    serve("/pacotes/package.sh", "", "fail");
    EXPECT_EQ(install().payload, kInstallFailed);
    EXPECT_TRUE(launches_.empty());
    EXPECT_FALSE(updates_->installing.load());
}

// A package without end, and one that announces 64 GiB: the download stops
// at the limit (or before the first byte), memory stays flat and the answer
// is the sentence, not a crash.
TEST_F(UpdateCommands, OversizedPackagesEndWithTheSentenceAndFlatMemory) {
    // The endless case lowers the limit to 4 MiB so the test ends fast. The huge case keeps
    // kMaxPackageSize and expects a refusal from the announced length alone.
    constexpr std::size_t kLimit = 4 * 1024 * 1024;
    struct Case {
        const char* mode;
        std::size_t limit;
    };
    for (const Case& c : {Case{"endless", kLimit}, Case{"huge", kMaxPackageSize}}) {
        events_.clear();
        service_->settings.max_package_size = c.limit;
        offer("1.2.0");
        ASSERT_TRUE(check().ok) << c.mode;
        serve("/pacotes/package.sh", "", c.mode);
        // Peak memory is measured from this baseline. Growth must stay below 64 MiB, so the
        // package cannot be buffered whole.
        const std::uint64_t before = resident_bytes();
        peak_resident_ = before;
        EXPECT_EQ(install().payload, kInstallFailed) << c.mode;
        // With no event at all, the download counts as 0 bytes.
        const std::uint64_t downloaded = events_.empty() ? 0 : events_.back()["downloaded"].get<std::uint64_t>();
        EXPECT_LE(downloaded, c.limit) << c.mode;
        EXPECT_LT(peak_resident_ - before, std::uint64_t(64) * 1024 * 1024) << c.mode;
        if (std::string_view(c.mode) == "huge") EXPECT_EQ(downloaded, 0u) << "refused before the body";
        EXPECT_TRUE(launches_.empty()) << c.mode;
        EXPECT_FALSE(updates_->installing.load()) << c.mode;
    }
}

TEST_F(UpdateCommands, BadSignaturesAreRefusedAndTheRememberedUpdateIsRetried) {
    std::string tampered = k_package_sh;
    tampered += "rm -rf /\n";
    std::string comment = k_prehashed_minisig;
    // Ten is the length of "timestamp:", so this indexes the first character after it. That
    // character is flipped between '8' and '9', so it always changes.
    const std::size_t stamp = comment.find("timestamp:") + 10;
    comment[stamp] = comment[stamp] == '9' ? '8' : '9';
    struct Case {
        const char* what;
        std::string signature;
        std::string package;
    };
    const Case cases[] = {
        {"wrong key", k_other_minisig, k_package_sh},
        {"tampered package", k_prehashed_minisig, tampered},
        {"tampered trusted comment", comment, k_package_sh},
        {"malformed signature", "untrusted comment: x\nAAAA\n", k_package_sh},
        // Valid signatures of these very bytes, but not for this file name:
        // an older release offered as a newer one.
        {"signed under another file name", k_renamed_minisig, k_package_sh},
        {"trusted comment names no file", k_nameless_minisig, k_package_sh},
        {"trusted comment names no version", k_unversioned_minisig, k_package_sh},
        {"signed as another version", k_older_minisig, k_package_sh},
    };
    // Check does not verify signatures, so every case is found. Install must then fail, launch
    // nothing and keep the find for a retry.
    for (const Case& c : cases) {
        offer("1.2.0", c.signature);
        ASSERT_TRUE(check().ok) << c.what;
        serve("/pacotes/package.sh", c.package);
        EXPECT_EQ(install().payload, kInstallFailed) << c.what;
        EXPECT_TRUE(launches_.empty()) << c.what;
        EXPECT_FALSE(updates_->installing.load()) << c.what;
        EXPECT_TRUE(updates_->pending.has_value()) << c.what;
    }
    // An old release under its own file name, with its own valid signature,
    // announced as a newer version.
    offer("9.9.9", k_renamed_minisig, "", "tarvo-1.0.0.sh");
    ASSERT_TRUE(check().ok);
    serve("/pacotes/tarvo-1.0.0.sh", k_package_sh);
    EXPECT_EQ(install().payload, kInstallFailed);
    EXPECT_TRUE(launches_.empty());
    // The last find was a tampered package's: once the right bytes are
    // served, the same remembered update installs without a new check.
    offer("1.2.0");
    ASSERT_TRUE(check().ok);
    serve("/pacotes/package.sh", tampered);
    EXPECT_EQ(install().payload, kInstallFailed);
    serve("/pacotes/package.sh", k_package_sh);
    EXPECT_TRUE(install().ok);
    EXPECT_EQ(launches_.size(), 1u);
}

TEST_F(UpdateCommands, OneInstallAtATimeAndNoCheckDuringIt) {
    offer("1.2.0");
    ASSERT_TRUE(check().ok);
    serve("/pacotes/package.sh", "", "stall");
    auto first = std::async(std::launch::async, [this] { return install(); });
    // Polls for up to 200 × 20 ms = 4 s until the stalled download is under way, so the busy
    // answers below come during the install and not before it.
    for (int i = 0; i < 200 && !package_requested(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(package_requested());
    EXPECT_EQ(install().payload, kInstallBusy);
    EXPECT_EQ(check().payload, kCheckBusy);
    EXPECT_TRUE(updates_->installing.load());
    // The stalled download fails at the update's deadline.
    EXPECT_EQ(first.get().payload, kInstallFailed);
    EXPECT_FALSE(updates_->installing.load());
    EXPECT_TRUE(check().ok);
}

// The installer starts as from a shell: the user's umask although this
// process keeps 077, SIGPIPE at its default although this process ignores
// it (GLib does in the product), no signal blocked.
TEST(InstallerLauncher, ChildStartsWithTheUsersUmaskAndDefaultSignals) {
    // mkdtemp replaces the XXXXXX in place, so folder then holds the real path.
    char folder[] = "/tmp/tarvo-launch-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string script = std::string(folder) + "/installer.sh";
    const std::string marker = std::string(folder) + "/marca";
    // The script writes to marker.tmp and renames it when done, so the poll below never reads a
    // half-written marker.
    std::ofstream(script) << "umask > \"" << marker << ".tmp\"\n"
                          // What a command of the installer inherits: the shell's own
                          // mask is not it while the shell waits (dash blocks every
                          // signal around its wait).
                          << "grep -E '^(SigIgn|SigBlk):' /proc/self/status >> \"" << marker << ".tmp\"\n"
                          << "mv \"" << marker << ".tmp\" \"" << marker << "\"\n";
    // This process is set to umask 077 and ignores SIGPIPE only around the start. Both are
    // restored before any assert, so a failure cannot leak them into later tests.
    const mode_t before = ::umask(077);
    struct sigaction ignore{}, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    // The launcher is given 027, and that mask, not this process's 077, must reach the script.
    const bool started = system_installer_launcher(027).start(script, "passive");
    sigaction(SIGPIPE, &previous, nullptr);
    ::umask(before);
    ASSERT_TRUE(started);
    // Waits for up to 250 × 20 ms = 5 s for the detached script.
    for (int i = 0; i < 250 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(marker);
    std::string umask_text, line;
    std::map<std::string, std::uint64_t> masks;
    in >> umask_text;
    // After the umask token, getline first reads the rest of that line, which has no colon and is
    // skipped. The SigIgn and SigBlk lines are parsed as hexadecimal masks.
    while (std::getline(in, line))
        if (const auto colon = line.find(':'); colon != std::string::npos)
            masks[line.substr(0, colon)] = std::stoull(line.substr(colon + 1), nullptr, 16);
    EXPECT_EQ(umask_text, "0027");
    ASSERT_TRUE(masks.count("SigIgn") && masks.count("SigBlk"));
    // In /proc status masks, signal n is bit n − 1, so this tests SIGPIPE alone.
    EXPECT_EQ(masks["SigIgn"] & (1ull << (SIGPIPE - 1)), 0u) << std::hex << masks["SigIgn"];
    EXPECT_EQ(masks["SigBlk"], 0u) << std::hex << masks["SigBlk"];
    std::filesystem::remove_all(folder);
}

// The product's launcher: the verified script starts detached in passive
// mode and this process ends with exit code 0.
TEST_F(UpdateCommands, RealInstallerStartEndsTheProcessWithCodeZero) {
    const std::filesystem::path marker = std::filesystem::temp_directory_path() / ("tarvo-marker-" + std::to_string(getpid()));
    std::filesystem::remove(marker);
    // The signed marker script finds where to write through this variable, and the forked child
    // inherits it.
    setenv("TARVO_TEST_MARKER", marker.c_str(), 1);
    offer("1.2.0", k_marker_minisig, "", "marker.sh");
    serve("/pacotes/marker.sh", k_marker_sh);
    service_->launcher = system_installer_launcher(022);
    // The child forks from this test, so it shares the running feed double.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The real launcher ends the child with code 0 once the installer starts. Any failure before
    // that reaches _Exit(3) and fails the expectation.
    EXPECT_EXIT(
        {
            check();
            install();
            std::_Exit(3);  // not reached when the installer started
        },
        ::testing::ExitedWithCode(0), "");
    // The installer is detached and may outlive the child, so the marker is polled for up to 2 s.
    for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(marker);
    std::string mode;
    in >> mode;
    // The passive mode reaches the script as the --passive argument.
    EXPECT_EQ(mode, "--passive");
    std::filesystem::remove(marker);
}

}  // namespace
}  // namespace tarvo
