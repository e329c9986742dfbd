/*
 * Moves the player's rubies and stars on the profile, saving and then raising CurrencyChanged for
 * each payment. A ruby delivery runs through an optional Reserve, then BeginDelivery, DeliverPiece
 * for the pieces, and CompleteDelivery. The amount in flight lives on the profile and so survives
 * a restart, while landed_ and reserved_ exist only in memory; Settle therefore pays from the
 * profile alone and resets both.
 */
#include "records/wallet.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "records/game_events.h"
#include "records/user_data.h"
#include "zelk/services/ga_manager.h"

namespace {

// The analytics name of the one currency the analytics plan reports.
constexpr std::string_view kRubyName = "ruby";

}  // namespace

Wallet::Wallet(UserData& profile, SaveAction save) : profile_(profile), save_(std::move(save)) {}

double Wallet::Balance(Currency currency) const {
    // Stars count as newStar only; those already banked in currentStar cannot be spent.
    return currency == Currency::Ruby ? double(profile_.currentRuby) : double(profile_.newStar);
}

double Wallet::ShownBalance(Currency currency) const {
    return Balance(currency) + (currency == Currency::Ruby ? landed_ : 0);
}

// The one place the profile's currency fields change.
void Wallet::Add(Currency currency, double change) {
    if (currency == Currency::Ruby) {
        profile_.currentRuby += static_cast<float>(change);
    } else {
        // The cast drops any fraction, so star amounts need to be whole.
        profile_.newStar += static_cast<int>(change);
    }
}

void Wallet::Earn(Currency currency, double amount, std::string_view source) {
    Add(currency, amount);
    // Saving comes before the event, so listeners run after the change is handed over. An empty
    // save action is skipped, since calling it would throw.
    if (save_) save_();
    if (currency == Currency::Ruby && !source.empty())
        zelk::GAManager::VirtualCurrencyEarn(kRubyName, amount, source);
    Changed(currency, amount, source);
}

bool Wallet::Spend(Currency currency, double amount, std::string_view itemName) {
    if (Balance(currency) < amount) return false;
    Add(currency, -amount);
    if (save_) save_();
    if (currency == Currency::Ruby && !itemName.empty())
        zelk::GAManager::VirtualCurrencySpent(kRubyName, amount, itemName);
    Changed(currency, -amount, itemName);
    return true;
}

bool Wallet::BankStars(int stars) {
    if (profile_.newStar < stars) return false;
    profile_.newStar -= stars;
    profile_.currentStar += stars;
    if (save_) save_();
    Changed(Currency::Star, -stars, {});
    return true;
}

void Wallet::Reserve(double amount) {
    reserved_ += amount;
    profile_.rubyInFlight += static_cast<float>(amount);
}

void Wallet::BeginDelivery(double amount, std::string_view source) {
    // With 210 reserved, a delivery of 250 uses all 210 and puts 40 more in flight with a save; a
    // delivery of 200 leaves 10 reserved and saves nothing.
    const double fromReserve = std::min(amount, reserved_);
    reserved_ -= fromReserve;
    if (amount > fromReserve) {
        profile_.rubyInFlight += static_cast<float>(amount - fromReserve);
        if (save_) save_();
    }
    if (!source.empty()) zelk::GAManager::VirtualCurrencyEarn(kRubyName, amount, source);
}

void Wallet::DeliverPiece(double amount) {
    landed_ += amount;
    Changed(Currency::Ruby, amount, {});
}

void Wallet::CompleteDelivery() {
    Settle({});
}

void Wallet::Settle(std::string_view source) {
    // The pieces already shown are not a change to whoever watches the counter.
    const double shownBefore = ShownBalance(Currency::Ruby);
    landed_ = 0;
    reserved_ = 0;
    const float flying = profile_.rubyInFlight;
    if (flying == 0) return;
    // Cleared before the save, so one save both empties the flight and fills the wallet, and an
    // unpayable amount is not met again.
    profile_.rubyInFlight = 0;
    const bool payable = flying > 0 && flying < kMaxRubyInFlight;  // false for NaN too
    if (payable) profile_.currentRuby += flying;
    if (save_) save_();
    if (!payable) {
        engine::LogWarning("Wallet: ", flying, " rubies in flight are no payment; nothing paid");
        return;
    }
    if (!source.empty()) zelk::GAManager::VirtualCurrencyEarn(kRubyName, flying, source);
    // With 100 in the wallet, 50 in flight and 30 landed, the counter showed 130 and now shows
    // 150, so the change is 20.
    Changed(Currency::Ruby, Balance(Currency::Ruby) - shownBefore, source);
}

void Wallet::Changed(Currency currency, double change, std::string_view source) {
    game_events::Raise(
        CurrencyChanged{currency, change, Balance(currency), ShownBalance(currency), source});
}
