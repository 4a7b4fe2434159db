#pragma once

namespace app {

// Where the analytics of this process go: into "analytics.jsonl" in the data folder (for runs that
// keep the player's coins), or nowhere but memory (designers' runs). Keeping the data folder's
// file when it is already installed continues its session.
void RecordAnalyticsInDataFolder(bool inDataFolder);

}  // namespace app
