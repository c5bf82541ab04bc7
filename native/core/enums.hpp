#pragma once
// Enum constants of the native client core, named as the game reads them: the enum's name and
// the value (`velmora2::CourierStateNotOccupied`, `velmora2::Avatar_SizeLarge`). The numbers
// are the core's own; only the names are compared by the game.

namespace velmora2 {

enum CourierState {
    CourierStateNotOccupied = 0,
    CourierStatePurchasing = 1,
    CourierStateSelling = 2,
    CourierStateChased = 3,
    CourierStateBusted = 4,
};

enum StatType {
    StatTypeStorage = 0,
    StatTypeHeatScale = 1,
    StatTypeHeatDrop = 2,
    StatTypeDeliveryTime = 3,
    StatTypeLabSales = 4,
    StatTypeSafetyBonus = 5,
};

enum SkillType {
    SkillTypeCourier = 0,
    SkillTypeStorage = 1,
    SkillTypeWallet = 2,
    SkillTypeHeat = 3,
};

enum Avatar_Size {
    Avatar_SizeSmall = 0,
    Avatar_SizeNormal = 1,
    Avatar_SizeLarge = 2,
};

}  // namespace velmora2
