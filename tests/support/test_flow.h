// The game's flow as a scene controller sees it, for tests: saves and scene changes are
// recorded, and the wallet is a real one over the profile that Use names (call it before the
// first currency change).
#pragma once

#include <memory>
#include <vector>

#include "flow/scene_flow.h"
#include "records/wallet.h"

class TestFlow : public GameFlow {
  public:
    int saves = 0;
    std::vector<int> scenes;

    // The profile the wallet changes; it must outlive the flow.
    void Use(UserData& profile) {
        wallet_ = std::make_unique<Wallet>(profile, [this] { SaveUserData(); });
    }
    void SaveUserData() override { ++saves; }
    void CallLoadScene(int sceneIndex) override { scenes.push_back(sceneIndex); }
    Wallet& GetWallet() override { return *wallet_; }

  private:
    std::unique_ptr<Wallet> wallet_;
};
