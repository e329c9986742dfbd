/*
 * Starts each bound particle effect whenever a collider tagged "Player" enters; other colliders
 * and empty entries are skipped.
 */
#include "ui/trigger_congrats_firework.h"

#include "engine/particles/particles.h"
#include "engine/physics/physics.h"

void TriggerCongratsFirework::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    for (const engine::Ref<engine::ParticleSystem>& effect : particle) {
        if (effect) effect->Play();
    }
}
