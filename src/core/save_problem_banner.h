// The one message a player gets when their progress cannot be written: a small banner at the
// top of the screen that says what the player would lose ("Progress cannot be saved: your
// rubies, items and levels..."), shown the first time a save of the profile, the settings or
// the preferences fails in a run and closed with its OK button. The file and its problem go to
// the log, as does every failure the writer that met it logged. Lives on GameManager's object,
// so it survives scene changes.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/object.h"

class SaveProblemBanner : public engine::Component {
  public:
    static constexpr const char* kLayout = "Layouts/SaveProblem.json";
    static constexpr const char* kMessagePrefix = "Progress cannot be saved: ";

    // What the player loses when the file `fileName` of the data directory cannot be written,
    // in the player's words: "your rubies, items and levels" for the profile.
    static std::string WhatIsLost(std::string_view fileName);

    void Update() override;

    // The banner's text once it has been shown ("" before).
    const std::string& message() const { return message_; }
    // The banner's root while it is open, else null.
    engine::GameObject* banner() const { return banner_.get(); }

  private:
    void Show(const std::string& problem);

    std::string message_;
    engine::Ref<engine::GameObject> banner_;
};
