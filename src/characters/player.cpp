/*
 * Moves, dresses and poses the player's figure, and turns ground contact and pointer drags into
 * footsteps and rotation. A pose goes to the body's animator and then to those in itemAnim, so
 * worn items move in step with the body. Work that finishes later, such as a load or a tween's
 * end, holds Ref handles and tests them, since the figure or camera may be gone by then.
 */
#include "characters/player.h"

#include <cmath>
#include <utility>

#include "characters/reactions.h"
#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

using namespace engine;

// [SECTION] Player

void Player::Start() {
    TakeMover();
}

void Player::ShowStartGame(GameObject& mainCamera) {
    if (cameraHolder) mainCamera.transform().SetParent(&cameraHolder->transform(), true);
    Ref<Player> self(this);
    Ref<GameObject> camera(&mainCamera);
    auto follow = [self, camera] {
        if (!self) return;
        self->AnimMoveForward();
        if (!camera) return;
        tween::LocalMoveX(camera->transform(), 0.098f, 2.2f);
        tween::LocalRotate(camera->transform(), {1.6f, 194.6f, 1.835f}, 2.2f);
    };
    // With no body node there is no turn to wait for, so the walk and the camera move start at
    // once.
    if (!characterRender) {
        follow();
        return;
    }
    tween::Rotate(characterRender->transform(), Vec3::Zero(), 0.5f).OnComplete(follow);
}

void Player::StartMovingUp(float moveValue) {
    // A new rise replaces the one under way rather than fighting it.
    movingUpTween.Kill();
    movingUpTween = tween::MoveY(transform(), moveValue, 1.5f).SetDelay(0.65f);
}

void Player::StopMovingUp() {
    movingUpTween.Kill();
}

void Player::ShowUpgradeEffect() {
    if (upgradeEffect) upgradeEffect->Play();
}

void Player::ShowAnimCheckMapProgress() {
    if (anim) anim->SetTrigger("DanceTrigger");
}

void Player::DemoSceneEquipItemByPath(const std::string& itemPath, int animIdex) {
    Ref<Player> self(this);
    Assets::LoadAsync<Prefab>(itemPath).Completed([self, animIdex](const AssetHandle<Prefab>& h) {
        if (!self) return;
        if (!h.Result()) {
            Log("Failed to load!");
            return;
        }
        // The instance is needed only while the figure is dressed, so it is destroyed here even
        // though ResetAnim may still be waiting.
        GameObject* instance = Instantiate(*h.Result());
        self->EquipItem(*instance);
        self->AddItemAnimToList();
        self->StartRoutine(self->ResetAnim(animIdex));
        Destroy(instance);
    });
}

void Player::SyncAnim(int animIdex) {
    StartRoutine(ResetAnim(animIdex));
}

Routine Player::ResetAnim(int animIdex) {
    // The body waits too, so that it and the items start the idle pose together.
    co_await WaitUntil([this] { return !itemAnim.empty(); });
    std::string idle = Str("Idle ", animIdex);
    auto pose = [&idle](Animator& a) {
        a.SetFloat("Speed", 0);
        a.Play(idle, -1, 0);
    };
    if (anim) pose(*anim);
    for (const Ref<Animator>& a : itemAnim) {
        if (a) pose(*a);
    }
}

void Player::PlayAnim(const std::string& animName, const std::string& anim) {
    bool walk = anim == "Walk";
    if (!walk && anim != "Win" && anim != "Idle") return;
    auto play = [&](Animator& a) {
        if (walk) a.SetFloat("Speed", 0.5f);
        a.Play(animName, -1, 0);
    };
    // The parameter `anim` hides the member of the same name, hence `this->`.
    if (this->anim) play(*this->anim);
    for (const Ref<Animator>& a : itemAnim) {
        if (a) play(*a);
    }
}

// [SECTION] Foot contact

void CallPlayerTriggerGround::FixedUpdate() {
    Vec3 foot = transform().position();
    bool touching = TouchesMap(foot, kReach);
    if (touching && !touching_ && character)
        character->FootTriggerGround(whatIsFoot, {foot.x, 0, foot.z});
    // Recorded even when no character is set, so a foot already down does not fire once one is
    // assigned.
    touching_ = touching;
}

// [SECTION] Drag to turn

namespace {
// The world ray through a screen pixel.
Vec3 PointerRay(const Camera& camera, Vec2 pixel) {
    // Half the view's height at distance 1: a field of view of 60 gives tan 30° = 0.577. The pixel
    // is then scaled to -1..1 on both axes, so the screen's centre gives 0, 0 and the ray is plain
    // forward.
    float halfHeight = std::tan(camera.fieldOfView * 0.5f * 3.14159265f / 180.0f);
    float x = (pixel.x / float(Screen::width)) * 2 - 1;
    float y = (pixel.y / float(Screen::height)) * 2 - 1;
    const Transform& t = camera.transform();
    Vec3 direction =
        t.forward() + t.right() * (x * halfHeight * Screen::aspect()) + t.up() * (y * halfHeight);
    return Normalize(direction);
}
}  // namespace

void RotationObject::Update() {
    // Pointer movement is measured per frame and a frame may hold no physics step or several:
    // it is summed here and spent by the next step.
    pendingDrag_ +=
        Input::touchCount() > 0 ? Input::GetTouch(0).deltaPosition.x : Input::GetAxis("Mouse X");
}

void RotationObject::FixedUpdate() {
    // Taken before the button is tested, so movement made while it is up is dropped and cannot
    // jerk the figure at the next press.
    float drag = std::exchange(pendingDrag_, 0.0f);
    if (!Input::GetMouseButton(0)) {
        clickSelectedItem.Reset();
        return;
    }
    // While the button is held with nothing selected, each step casts again, so sliding onto a
    // figure also picks it.
    if (!clickSelectedItem) {
        Camera* cam = mainCam ? mainCam.get() : Camera::main();
        if (!cam) return;
        Vec3 origin = cam->transform().position();
        Vec3 direction = PointerRay(*cam, Input::mousePosition());
        RaycastHit hit;
        if (Physics::Raycast(origin, direction, 100, hit)) {
            transform().SetPosition(origin + direction * 100.0f);
            if (hit.collider->gameObject().CompareTag("Player"))
                clickSelectedItem = &hit.collider->gameObject();
        }
        return;
    }
    float d = drag * rotSpeed;
    Transform& t = clickSelectedItem->transform();
    // Multiplying on the left turns about the world's vertical axis even if the figure leans. A
    // drag of 10 at rotSpeed 1 gives -10 degrees.
    t.SetRotation(Quat::Euler({0, -d, 0}) * t.rotation());
}
