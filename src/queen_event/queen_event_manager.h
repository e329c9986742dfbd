// The queen-event scene's controller. GameManager hands it the profile and itself when the
// scene starts (GetData), then starts its display (StartShowData) and its road (StartLoadMap).
// The rank road and its medals are built on these entry points.
#pragma once

#include "engine/core/object.h"

struct UserData;
class GameManager;

class QueenEventManager : public engine::Component {
  public:
    static constexpr const char* kTag = "QueenEventManager";

    UserData* userData = nullptr;
    GameManager* gameManager = nullptr;
    bool shown = false;      // StartShowData ran
    bool roadBuilt = false;  // StartLoadMap ran

    void GetData(UserData& data, GameManager& manager);
    void StartShowData();
    void StartLoadMap();
};
