/*
 * Provides the shared disc-test helpers. EmulatedRecorders turns each Add into one entry of the
 * ORVALIS_RECORDERS variable and resets the variable after every change. RecordingWindow logs burn
 * messages and chooses an answer for each, and ExtractImage unpacks an image with 7z.
 */
#include "DiscTestSupport.h"

#include "platform/FileSystem.h"

namespace orvalis::disc::testing {

EmulatedRecorders::EmulatedRecorders() : userFolders_(dir_ / "user") { Apply(); }

std::string EmulatedRecorders::Add(const std::string& name, const std::string& product,
                                   const std::string& writes, int loaded, unsigned long long sectors) {
    // Fields are joined by |, and the id returned is emulated: followed by the backing path.
    entries_.push_back(Backing(name) + "|" + product + "|" + writes + "|" + std::to_string(loaded) + "|" +
                       std::to_string(sectors));
    Apply();
    return "emulated:" + Backing(name);
}

void EmulatedRecorders::Apply() {
    std::string value;
    for (const std::string& entry : entries_) value += (value.empty() ? "" : ";") + entry;
    // The previous ScopedEnv is destroyed before the new one is made, so the two never hold the
    // variable at once.
    recorders_.reset();
    // An empty list would mean "scan the real drives"; a list that names nothing keeps the
    // tests away from them.
    recorders_ = std::make_unique<orvalis::testing::ScopedEnv>("ORVALIS_RECORDERS", value.empty() ? ";" : value);
}

intptr_t RecordingWindow::SendBurnProgress(int32_t action, const BurnProgressRecord& record) {
    // Only action 4 gets kBurnStop, and only when stopWhenWriting is set. Each message is logged
    // with its answer.
    intptr_t answer = (stopWhenWriting && action == 4) ? kBurnStop : kBurnGoOn;
    messages.push_back({action, record, answer});
    return answer;
}

std::vector<int32_t> RecordingWindow::Actions() const {
    std::vector<int32_t> actions;
    for (const Message& m : messages) {
        // Runs of one action collapse, so actions 1, 1, 4, 4, 1 give 1, 4, 1.
        if (actions.empty() || actions.back() != m.action) actions.push_back(m.action);
    }
    return actions;
}

std::string ExtractImage(const std::string& image, const std::string& into) {
    platform::CreateFolderPath(into);
    auto result = orvalis::testing::RunCommand("7z x -y -o'" + into + "' '" + image + "' >/dev/null 2>&1");
    // The tool's output is discarded, so only its exit status decides the result.
    return result.status == 0 ? into : std::string();
}

}  // namespace orvalis::disc::testing
