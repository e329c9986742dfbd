// Wallet: the one place that changes the player's currencies (rubies and the queen event's
// stars). Every change goes through it, so each one is saved, reported and heard the same way:
//
//   wallet.Earn(Currency::Ruby, 210, "levelCompleted");  // add, save, analytics, event
//   if (!wallet.Spend(Currency::Ruby, price, "openRandomModel")) return;  // too few: nothing
//
// Each change writes the profile through the save action once, sends the analytics currency
// event for rubies when the change names an analytics source (an empty source reports nothing:
// some changes are not part of the analytics plan), and raises a CurrencyChanged game event
// (records/game_events.h) with the new balance.
//
// A payment shown as pieces flying to the counter (the level's ruby flight) is a delivery: the
// whole amount goes on record as in flight at once (one save), the pieces only move what the
// counter shows, and the last piece puts the amount in the wallet (the second save). A game
// stopped mid-flight keeps the amount in flight, which the next start pays (Settle). A payment
// earned before it is collected (a level's rubies, from its summary to the collect) is reserved:
// on record as in flight from the moment it is earned, so a stop before the collect loses
// nothing, and the delivery that collects it adds only what goes beyond it.
#pragma once

#include <functional>
#include <string_view>

struct UserData;

enum class Currency : int { Ruby = 0, Star = 1 };

class Wallet {
  public:
    using SaveAction = std::function<void()>;
    // The most one level pays, with room to spare: a larger amount in flight is no payment the
    // game made (a damaged file), and settling it pays nothing.
    static constexpr float kMaxRubyInFlight = 1e6f;

    // A wallet over `profile`, saving through `save`. The profile must outlive the wallet.
    Wallet(UserData& profile, SaveAction save);

    // The balance, as the profile holds it.
    double Balance(Currency currency) const;
    // The balance the counter shows: the wallet plus the pieces of a delivery that have landed.
    double ShownBalance(Currency currency) const;

    // Adds `amount` (not negative).
    void Earn(Currency currency, double amount, std::string_view source);
    // Takes `amount` when the balance covers it and returns true; otherwise changes nothing.
    bool Spend(Currency currency, double amount, std::string_view itemName);
    // The queen road's move: takes `stars` waiting stars (newStar) into the road's bank
    // (currentStar) in one save, when the waiting stars cover them; otherwise changes nothing.
    bool BankStars(int stars);

    // [SECTION] Deliveries (rubies only)

    // Puts `amount` rubies on record as in flight for a delivery to come (no report, no
    // change event). The caller saves with its own changes (the level's summary does).
    void Reserve(double amount);
    // Puts `amount` rubies on record as in flight and reports the earning; what was reserved
    // counts towards it. Deliveries that overlap add up: the amount in flight is everything
    // not yet landed. Saves only when it adds to what is on record.
    void BeginDelivery(double amount, std::string_view source);
    // A piece worth `amount` has landed: the counter shows it; nothing is saved.
    void DeliverPiece(double amount);
    // The last piece in flight has landed: everything in flight goes into the wallet.
    void CompleteDelivery();
    // Pays whatever is in flight now (the scene goes mid-flight, or the last game stopped with
    // rubies in flight); `source` is reported when it is not empty. Nothing to pay: no change.
    void Settle(std::string_view source);

  private:
    void Add(Currency currency, double change);
    void Changed(Currency currency, double change, std::string_view source);

    UserData& profile_;
    SaveAction save_;
    double landed_ = 0;    // of the delivery under way
    double reserved_ = 0;  // in flight for a delivery to come
};
