// The customization scene's controller. GameManager hands it the profile and itself when the
// scene starts (SendCustomizeData) and then starts it (StartShowData). The screens that list,
// preview and unlock models and effects are built on these two entry points.
#pragma once

#include "engine/core/object.h"

struct UserData;
class GameManager;

class CustomizeManager : public engine::Component {
  public:
    static constexpr const char* kTag = "CustomizeManager";

    UserData* userData = nullptr;
    GameManager* gameManager = nullptr;
    bool shown = false;  // StartShowData ran

    void GetData(UserData& data, GameManager& manager);
    void StartShowData();
};
