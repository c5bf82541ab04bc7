#pragma once
// The wire protocol the native core and the game server share: request paths, element names
// of the login and of the common parts of every reply, and the error codes the core itself
// acts on. Every name is written here once.
//
// A reply is <response> with any of:
//   <error><code>n</code><description>text</description></error>   the server refused it
//   <session>token</session>                                         (login) the new session
//   <server_time>seconds</server_time>                               the server's clock
//   <player>...player_fields...</player>                            the player's state
//   <news><item><title/><description/><image_url/><url/></item>...</news>
//   <notifications><notification><type/><body/><external_url/><image_url/><fame/>
//       <time_passed/></notification>...</notifications>
// and the fields the request's own sender reads.

#include <cstdint>
#include <string_view>

namespace velmora2::native::protocol {

inline constexpr std::string_view login_path = "/api/login.do";
inline constexpr std::string_view change_profile_path = "/api/changeprofile.do";
inline constexpr std::string_view new_game_path = "/api/newGame.do";
inline constexpr std::string_view collect_passive_deals_path = "/api/collectPassiveDeals.do";
inline constexpr std::string_view reset_heat_path = "/api/resetHeat.do";

inline constexpr std::string_view share_reward_path = "/api/shareReward.do";
inline constexpr std::string_view buy_upgrade_path = "/api/buyUpgrade.do";
inline constexpr std::string_view equip_upgrade_path = "/api/equipUpgrade.do";
inline constexpr std::string_view boost_path = "/api/boost.do";
inline constexpr std::string_view update_geo_position_path = "/api/updateGeoPosition.do";
inline constexpr std::string_view get_state_path = "/api/getState.do";
inline constexpr std::string_view fill_wallet_path = "/api/fillWallet.do";
inline constexpr std::string_view complete_deal_path = "/api/completedeal.do";
inline constexpr std::string_view premium_complete_deal_path = "/api/premiumCompleteDeal.do";
inline constexpr std::string_view buy_item_path = "/api/buyItem.do";
inline constexpr std::string_view sell_item_path = "/api/sellItem.do";
inline constexpr std::string_view equip_item_path = "/api/equipItem.do";
inline constexpr std::string_view unequip_item_path = "/api/unequipItem.do";
inline constexpr std::string_view buy_path = "/api/buy.do";
inline constexpr std::string_view sell_path = "/api/sell.do";
inline constexpr std::string_view pay_off_path = "/api/payOff.do";
inline constexpr std::string_view set_item_price_path = "/api/setItemPrice.do";
inline constexpr std::string_view complete_quest_path = "/api/quests/complete.do";
inline constexpr std::string_view record_tutorial_step_path = "/api/recordTutorialStep.do";
inline constexpr std::string_view take_loan_path = "/api/takeLoan.do";
inline constexpr std::string_view pay_loan_path = "/api/payLoan.do";
inline constexpr std::string_view activate_quest_path = "/api/quests/activate.do";
inline constexpr std::string_view skip_quest_task_path = "/api/quests/skipTask.do";
inline constexpr std::string_view update_quest_task_path = "/api/quests/updateTask.do";
inline constexpr std::string_view leaderboards_path = "/api/leaderboards.do";
inline constexpr std::string_view friends_path = "/api/friends.do";
inline constexpr std::string_view news_path = "/api/news.do";

inline constexpr std::string_view request_root = "request";
inline constexpr std::string_view response_root = "response";
// Every request's root carries an id of its own as the attribute `request_id`
// (<request request_id="...">): it stays the same when the same request is sent again (after a
// failed connection, a time-out or a renewed session), and a server answers a repeated id with
// the answer it gave the first time, so that a request whose answer was lost is never carried
// out twice.
inline constexpr std::string_view request_id = "request_id";

// Login body: <request><device>id</device><location><valid/>[<latitude/><longitude/>
//   <accuracy/>]</location><identities><identity><network/><id/><token/></identity>...
//   </identities></request>; the location's position and accuracy only when it is valid.
// Update geo position body: <request><location>...as the login's...</location></request>; the
//   reply carries the player (its tile and place) and the shops of its tile (below).
// Get state body: <request/>; the reply carries the player as the server has it now.
inline constexpr std::string_view device = "device";
inline constexpr std::string_view location = "location";
inline constexpr std::string_view location_valid = "valid";
inline constexpr std::string_view latitude = "latitude";
inline constexpr std::string_view longitude = "longitude";
inline constexpr std::string_view accuracy = "accuracy";  // horizontal, metres
inline constexpr std::string_view identities = "identities";
inline constexpr std::string_view identity = "identity";
inline constexpr std::string_view network = "network";
inline constexpr std::string_view id = "id";
inline constexpr std::string_view token = "token";

// Change profile body: <request><nickname>name</nickname></request>.
inline constexpr std::string_view nickname = "nickname";

// Share reward body: <request><type>levelUp|crew</type>[<upgradeId>id</upgradeId>
//   <level>n</level>]</request>; the reply carries the player with the gold granted.
inline constexpr std::string_view share_type = "type";
inline constexpr std::string_view share_upgrade_id = "upgradeId";
inline constexpr std::string_view share_level = "level";
inline constexpr std::string_view share_type_level_up = "levelUp";
inline constexpr std::string_view share_type_crew = "crew";

// Tutorial step body: <request><tutorial_name/><tutorial_step_name/><finalize>true|false
//   </finalize></request>: a step of a tutorial the player went through ("%d_%s" of the stage
//   number and name); `finalize` true says the tutorial is over. The reply carries the player.
inline constexpr std::string_view tutorial_name = "tutorial_name";
inline constexpr std::string_view tutorial_step_name = "tutorial_step_name";
inline constexpr std::string_view tutorial_finalize = "finalize";

// Crew hire body: <request><skill_id/><level/><cost/></request>, the cost the player agreed to.
// Crew take-in body: <request><skill_id/><level/></request>.
// Boost body: <request><type>n</type><id/><gold/></request>; type 3 finishes a crew delivery
// (`id` the pending skill's id, `gold` the price the player agreed to).
// Each reply carries the player with the change.
inline constexpr std::string_view upgrade_skill_id = "skill_id";
inline constexpr std::string_view upgrade_level = "level";
inline constexpr std::string_view upgrade_cost = "cost";
inline constexpr std::string_view boost_type = "type";
inline constexpr std::string_view boost_id = "id";
inline constexpr std::string_view boost_gold = "gold";
inline constexpr int boost_type_crew_delivery = 3;
// Fill wallet body: <request><wallet_size>cash held</wallet_size><cash>cash bought</cash>
//   <gold>gold paid</gold></request>: one of the vault's refill offers as the player saw it.
inline constexpr std::string_view fill_wallet_size = "wallet_size";
inline constexpr std::string_view fill_cash = "cash";
inline constexpr std::string_view fill_gold = "gold";

// Complete deal body: <request><action type="COLLECT|DITCH"/><courier><id>n</id></courier>
//   </request>. Premium complete deal body: <request><courier><id>n</id>
//   <completionCost>gold</completionCost></courier></request> (the rent price agreed to).
inline constexpr std::string_view deal_action = "action";
inline constexpr std::string_view deal_action_collect = "COLLECT";
inline constexpr std::string_view deal_action_ditch = "DITCH";
inline constexpr std::string_view completion_cost = "completionCost";

inline constexpr int boost_type_item_delivery = 2;  // `id` the item's id
// A runner's deal: <request><type>1</type><gold/><id/></request>, `id` the courier id.
inline constexpr int boost_type_courier = 1;

// Item bodies, each answered with the player: buy <item_id/><price/> (the cash price the player
// agreed to); sell <item_id/><price/> (the sell price the player agreed to); equip
// <item_id/><slot_id/>; unequip <slot_id/>.
inline constexpr std::string_view item_id = "item_id";
inline constexpr std::string_view item_price = "price";
inline constexpr std::string_view slot_id = "slot_id";

// Buy body: <request><owner><id/><isPlayer/></owner><item><id/><count/><price/></item>
//   <courierId/></request>; sell body: the same with <buyer> in place of <owner>. `price` is the
//   unit price the player agreed to, `isPlayer` "true" or "false". The reply carries the player
//   and <dealResult/> ("SUCCESS", "POLICE_INTERCEPT", "NOT_ENOUGH_MONEY"), <courierWasChased/>
//   ("true"/"false"), <location/> (the place of a chase or bust), <payOffPrice/> (gold),
//   <freeEscapeAllowed/> ("true"/"false") and <chaseRpReward/>.
// Pay-off body: <request type="gold|fb_share"><cost>gold</cost></request>; the reply carries the
//   player.
inline constexpr std::string_view deal_owner = "owner";
inline constexpr std::string_view deal_buyer = "buyer";
inline constexpr std::string_view deal_is_player = "isPlayer";
inline constexpr std::string_view deal_item = "item";
inline constexpr std::string_view deal_item_count = "count";
inline constexpr std::string_view deal_item_price = "price";
inline constexpr std::string_view deal_courier_id = "courierId";
inline constexpr std::string_view deal_result = "dealResult";
inline constexpr std::string_view deal_courier_was_chased = "courierWasChased";
inline constexpr std::string_view deal_location = "location";
inline constexpr std::string_view deal_pay_off_price = "payOffPrice";
inline constexpr std::string_view deal_free_escape_allowed = "freeEscapeAllowed";
inline constexpr std::string_view deal_chase_rp_reward = "chaseRpReward";
inline constexpr std::string_view deal_result_success = "SUCCESS";
inline constexpr std::string_view deal_result_police_intercept = "POLICE_INTERCEPT";
inline constexpr std::string_view deal_result_not_enough_money = "NOT_ENOUGH_MONEY";
inline constexpr std::string_view pay_off_cost = "cost";
inline constexpr std::string_view pay_off_type_gold = "gold";
inline constexpr std::string_view pay_off_type_fb_share = "fb_share";

inline constexpr std::string_view error = "error";
inline constexpr std::string_view error_code = "code";
inline constexpr std::string_view error_description = "description";
inline constexpr std::string_view session = "session";
inline constexpr std::string_view server_time = "server_time";
inline constexpr std::string_view player = "player";

// The player's fields: id, nickname (above) and these.
inline constexpr std::string_view avatar_url = "avatar_url";
inline constexpr std::string_view level = "level";
inline constexpr std::string_view respect_points = "respect_points";
inline constexpr std::string_view money = "money";
inline constexpr std::string_view max_money = "max_money";
inline constexpr std::string_view gold = "gold";
inline constexpr std::string_view active_trigger = "active_trigger";

// Reset heat body: <request><price>gold</price></request>, the price the player agreed to.
// The answer carries the player with the heat dropped and the gold taken.
inline constexpr std::string_view price = "price";

// Optional parts of <player>; a part that is there must be complete:
//   <couriers><courier><id/><tag/><state/><end_time/>[<commodity_id/><items_amount/><money/>]
//       </courier>...</couriers>                 the load parts only for a runner on a deal
//   <skills><skill><id/><level/></skill>...</skills>                   owned level per skill id
//   <bonuses><bonus><type/><start_time/><end_time/>
//       <modifiers><modifier><name/><value/><start_time/><end_time/></modifier>...</modifiers>
//   </bonus>...</bonuses>
//   <police_exposure><points/><max_points/><cooldown_rate/><time/><price_per_point/>
//   </police_exposure>
//   <pending_skills><pending_skill><id/><skill_id/><level/><start_time/><end_time/><price/>
//       </pending_skill>...</pending_skills>                           crew levels in delivery
//   <tile><zoom/><x/><y/><country/><place/></tile>                     the player's map tile
//   <location><latitude/><longitude/></location>                       the player's place
// A courier on a deal may also carry <latitude/><longitude/>: where the deal takes it; and,
// each optional, <respect_points/> and <fame/> that the deal earns, <start_time/> of the deal
// and <boost_price/>: the gold that finishes it right at its start.
//   <storages><storage><commodity_id/><usage/><capacity/></storage>...</storages>
//                                                    the storage of each commodity
inline constexpr std::string_view storages = "storages";
inline constexpr std::string_view storage = "storage";
inline constexpr std::string_view storage_usage = "usage";
inline constexpr std::string_view storage_capacity = "capacity";
inline constexpr std::string_view couriers = "couriers";
inline constexpr std::string_view courier = "courier";
inline constexpr std::string_view courier_tag = "tag";
inline constexpr std::string_view courier_state = "state";
inline constexpr std::string_view end_time = "end_time";
inline constexpr std::string_view courier_commodity_id = "commodity_id";
inline constexpr std::string_view courier_items_amount = "items_amount";
inline constexpr std::string_view courier_fame = "fame";
inline constexpr std::string_view courier_boost_price = "boost_price";
inline constexpr std::string_view start_time = "start_time";
inline constexpr std::string_view skills = "skills";
inline constexpr std::string_view skill = "skill";
inline constexpr std::string_view skill_level = "level";
inline constexpr std::string_view bonuses = "bonuses";
inline constexpr std::string_view bonus = "bonus";
inline constexpr std::string_view bonus_type = "type";
inline constexpr std::string_view modifiers = "modifiers";
inline constexpr std::string_view modifier = "modifier";
inline constexpr std::string_view modifier_name = "name";
inline constexpr std::string_view modifier_value = "value";
inline constexpr std::string_view police_exposure = "police_exposure";
inline constexpr std::string_view exposure_points = "points";
inline constexpr std::string_view exposure_max_points = "max_points";
inline constexpr std::string_view exposure_cooldown_rate = "cooldown_rate";
inline constexpr std::string_view exposure_time = "time";
inline constexpr std::string_view exposure_price_per_point = "price_per_point";

inline constexpr std::string_view pending_skills = "pending_skills";
inline constexpr std::string_view pending_skill = "pending_skill";
inline constexpr std::string_view pending_skill_id = "skill_id";
inline constexpr std::string_view pending_level = "level";
inline constexpr std::string_view pending_price = "price";

inline constexpr std::string_view tile = "tile";
inline constexpr std::string_view tile_zoom = "zoom";
inline constexpr std::string_view tile_x = "x";
inline constexpr std::string_view tile_y = "y";
inline constexpr std::string_view tile_country = "country";
inline constexpr std::string_view tile_place = "place";

// Optional parts of <response> beside <player>: the shops of the player's tile (they replace
// the ones the core knew) and the profiles of their dealers.
//   <shops><shop><id/><owner/><kind/><latitude/><longitude/></shop>...</shops>
//   <profiles><profile><id/><nickname/><level/><avatar_url/><is_player/></profile>...</profiles>
inline constexpr std::string_view shops = "shops";
inline constexpr std::string_view shop = "shop";
inline constexpr std::string_view shop_owner = "owner";
inline constexpr std::string_view shop_kind = "kind";
inline constexpr std::string_view profiles = "profiles";
inline constexpr std::string_view profile = "profile";
inline constexpr std::string_view profile_level = "level";
inline constexpr std::string_view profile_is_player = "is_player";
// Equipment parts of <player>, each optional:
//   <item_deliveries><item_delivery><id/><delivery_time/></item_delivery>...</item_deliveries>
//   <owned_items><owned_item><id/></owned_item>...</owned_items>
//   <equipped_items><equipped_item><slot_id/><id/></equipped_item>...</equipped_items>
inline constexpr std::string_view item_deliveries = "item_deliveries";
inline constexpr std::string_view item_delivery = "item_delivery";
inline constexpr std::string_view delivery_time = "delivery_time";
inline constexpr std::string_view owned_items = "owned_items";
inline constexpr std::string_view owned_item = "owned_item";
inline constexpr std::string_view equipped_items = "equipped_items";
inline constexpr std::string_view equipped_item = "equipped_item";

// Quests part of <player>, optional: the quests offered and not yet completed.
//   <quests><quest><id/><class/><available_from/><expires_at/><activated/><progress_started/>
//       <character/><latitude/><longitude/>
//       <reward><commodity_id/><commodities_amount/><respect_points/><gold/><money/></reward>
//       [<completed/>] [<story><character_name/><brief/><completed_text/><failed_text/></story>]
//       [<tasks><task><id/><class/><commodity_id/><amount/><achieved/><completed/>
//           <skip_price/></task>...</tasks>]
//   </quest>...</quests>                          flags as "true" or "false"
// A quest without <completed> is not completed; one without <story> or <tasks> has an empty
// story or no task. A task's class is its short name ("BringCommoditiesTask").
// Complete quest body: <request><quest><id>quest id</id></quest></request>; the reply carries
// the player with the reward credited (none for a quest whose tasks are not all done) and the
// quest gone.
// Activate quest body: <request><questId>quest id</questId></request>; the reply carries the
// player with the quest activated (a timed quest with its expiry).
// Skip quest task body: <request><questId/><taskId/><price>gold agreed</price></request>;
// update quest task body: <request><questId/><taskId/><amount>units handed over</amount>
// </request>. Both are answered with the player.
inline constexpr std::string_view quests = "quests";
inline constexpr std::string_view quest = "quest";
inline constexpr std::string_view quest_class = "class";
inline constexpr std::string_view quest_available_from = "available_from";
inline constexpr std::string_view quest_expires_at = "expires_at";
inline constexpr std::string_view quest_activated = "activated";
inline constexpr std::string_view quest_progress_started = "progress_started";
inline constexpr std::string_view quest_character = "character";
inline constexpr std::string_view quest_reward = "reward";
inline constexpr std::string_view reward_commodities_amount = "commodities_amount";
inline constexpr std::string_view quest_completed = "completed";
inline constexpr std::string_view quest_story = "story";
inline constexpr std::string_view story_character_name = "character_name";
inline constexpr std::string_view story_brief = "brief";
inline constexpr std::string_view story_completed_text = "completed_text";
inline constexpr std::string_view story_failed_text = "failed_text";
inline constexpr std::string_view quest_tasks = "tasks";
inline constexpr std::string_view quest_task = "task";
inline constexpr std::string_view task_amount = "amount";
inline constexpr std::string_view task_achieved = "achieved";
inline constexpr std::string_view task_skip_price = "skip_price";
inline constexpr std::string_view quest_id = "questId";
inline constexpr std::string_view task_id = "taskId";
inline constexpr std::string_view task_price = "price";

// The loan shark, an optional part of <player>:
//   <loan><debt/><total_loan/><payment/><end_payments_ts/>
//       <available_loans><amount/>...</available_loans></loan>
// debt, total and payment 0 (and no end) while no loan is open. Take loan body:
// <request><amount>cash</amount></request>, one of the offered amounts; pay loan body: the
// same with the instalment the player agreed to. Both are answered with the player.
inline constexpr std::string_view loan = "loan";
inline constexpr std::string_view loan_debt = "debt";
inline constexpr std::string_view loan_total = "total_loan";
inline constexpr std::string_view loan_payment = "payment";
inline constexpr std::string_view loan_end = "end_payments_ts";
inline constexpr std::string_view available_loans = "available_loans";
inline constexpr std::string_view loan_amount = "amount";
// Gift certificates, an optional part of <player>:
//   <certificates><certificate><id/><store_id/><reason/></certificate>...</certificates>
inline constexpr std::string_view certificates = "certificates";
inline constexpr std::string_view certificate = "certificate";
inline constexpr std::string_view certificate_store_id = "store_id";
inline constexpr std::string_view certificate_reason = "reason";

inline constexpr std::string_view news = "news";
// A news item, in <news> (the latest, on any answer) and in the answer to "/api/news.do":
//   <archive><item><title/><description/><short_description/><timestamp/><icon_url/>
//       <image_url/><url/></item>...</archive>   (newest first; <timestamp/> server seconds)
inline constexpr std::string_view news_archive = "archive";
inline constexpr std::string_view news_entry = "item";
inline constexpr std::string_view news_title = "title";
inline constexpr std::string_view news_description = "description";
inline constexpr std::string_view news_short_description = "short_description";
inline constexpr std::string_view news_timestamp = "timestamp";
inline constexpr std::string_view news_icon_url = "icon_url";
inline constexpr std::string_view news_image_url = "image_url";
inline constexpr std::string_view news_url = "url";
inline constexpr std::string_view notifications = "notifications";

// Passive deals of the player's absence, on a login answer until they are collected:
//   <passive_deals><rp_earned/><fame_earned/>
//       <passive_deal><id/><dealer><id/><nickname/><level/><avatar_url/><is_player/></dealer>
//           <deal_type/><item_id/><count/><price/></passive_deal>...</passive_deals>
inline constexpr std::string_view passive_deals = "passive_deals";
inline constexpr std::string_view passive_deal = "passive_deal";
inline constexpr std::string_view rp_earned = "rp_earned";
inline constexpr std::string_view fame_earned = "fame_earned";
inline constexpr std::string_view dealer = "dealer";
inline constexpr std::string_view dealer_is_player = "is_player";
inline constexpr std::string_view deal_type = "deal_type";
inline constexpr std::string_view deal_item_id = "item_id";
inline constexpr std::string_view deal_count = "count";
inline constexpr std::string_view deal_price = "price";

// The market: optional part of <response> beside <shops>, every dealer's row per commodity at
// the answer's server time; it replaces the whole market the core knew.
//   <shop_items><shop_item><commodity_id/><owner/><is_player/><latitude/><longitude/>
//       <duration/><selling_amount/><selling_price/><purchase_amount/><purchase_price/>
//   </shop_item>...</shop_items>
// Own prices, an optional part of <player>: the player's own shop per commodity.
//   <item_prices><item_price><commodity_id/><sell_price/><purchase_price/></item_price>...
//   </item_prices>
// Set item price body: <request><id>commodity</id><purchase_price/><sell_price/></request>;
//   answered with the player.
inline constexpr std::string_view shop_items = "shop_items";
inline constexpr std::string_view shop_item = "shop_item";
inline constexpr std::string_view shop_item_commodity_id = "commodity_id";
inline constexpr std::string_view shop_item_is_player = "is_player";
inline constexpr std::string_view shop_item_duration = "duration";
inline constexpr std::string_view selling_amount = "selling_amount";
inline constexpr std::string_view selling_price = "selling_price";
inline constexpr std::string_view purchase_amount = "purchase_amount";
inline constexpr std::string_view purchase_price = "purchase_price";
inline constexpr std::string_view item_prices = "item_prices";
inline constexpr std::string_view item_price_entry = "item_price";
inline constexpr std::string_view sell_price = "sell_price";

// Upload avatar body: <request><image type="png|jpeg">the photo's file in base64</image>
//   <crop><x/><y/><width/><height/></crop></request>: the photo as picked and the part of it to
//   keep, in its pixels. The server takes a PNG or JPEG of at most `avatar_max_bytes` whose
//   header agrees with its type, with sides from 1 to `avatar_max_side` and the crop inside it.
//   The answer carries <avatar_id/>, the id it made for the avatar, and the player, whose
//   <avatar_id/> (optional part of <player>) is the last avatar the player uploaded.
inline constexpr std::string_view upload_avatar_path = "/api/uploadAvatar.do";
inline constexpr std::string_view avatar_id = "avatar_id";
inline constexpr std::string_view avatar_image = "image";
inline constexpr std::string_view avatar_crop = "crop";
inline constexpr std::string_view crop_x = "x";
inline constexpr std::string_view crop_y = "y";
inline constexpr std::string_view crop_width = "width";
inline constexpr std::string_view crop_height = "height";
inline constexpr std::uint64_t avatar_max_bytes = std::uint64_t(4) << 20;
inline constexpr std::int64_t avatar_max_side = 16384;
// Rankings. Leaderboards body: <request/>; the reply carries every board, best first, and the
// profiles of the players in its rows (<profiles>, above):
//   <leaderboards><leaderboard><name/><rows><row><player_id/><rank/><score/></row>...</rows>
//   </leaderboard>...</leaderboards>
// Friends body: <request><count>n</count><ids><id>Facebook id</id>...</ids></request>, the ids
// in the order Facebook listed them (at most `max_friend_ids`); the reply carries the ranking of
// those of them who play, the asking player among them, as <rows> above, with their profiles.
inline constexpr std::string_view leaderboards = "leaderboards";
inline constexpr std::string_view leaderboard = "leaderboard";
inline constexpr std::string_view leaderboard_name = "name";
inline constexpr std::string_view leaderboard_rows = "rows";
inline constexpr std::string_view leaderboard_row = "row";
inline constexpr std::string_view row_player_id = "player_id";
inline constexpr std::string_view row_rank = "rank";
inline constexpr std::string_view row_score = "score";
inline constexpr std::string_view friends_count = "count";
inline constexpr std::string_view friends_ids = "ids";
inline constexpr std::string_view friends_id = "id";
inline constexpr std::size_t max_friend_ids = 5000;

// Error codes the core handles itself instead of the sender.
inline constexpr int error_session_expired = 1;     // renew the session, then send again
inline constexpr int error_user_not_allowed = 2;    // this player may not play
inline constexpr int error_facebook_token_expired = 3;
// Given by the core, never by a server: a reply that lacks a field the core reads, or carries
// one out of its range. Cash, gold, points and counts lie from 0 to `max_figure`, levels from
// 1 to the levels table's last, ids within the whole numbers of the client.
inline constexpr int error_incomplete_reply = -1;
inline constexpr std::int64_t max_figure = 1'000'000'000'000'000;  // 10^15
// Refusals of the simulated game server that a sender may handle.
inline constexpr int error_bad_request = 10;        // a field is missing or of the wrong kind
inline constexpr int error_invalid_nickname = 11;   // a nickname the name rules refuse
inline constexpr int error_not_enough_cash = 12;    // the player cannot pay the cash price
inline constexpr int error_not_enough_gold = 13;    // the player cannot pay the gold price
inline constexpr int error_price_changed = 14;      // the agreed price is not the server's
inline constexpr int error_not_available = 15;      // not for sale now (owned, in delivery, locked, unknown)
inline constexpr int error_not_delivered = 16;      // a crew member taken in before arrival, or not hired
inline constexpr int error_no_deal = 17;            // no finished deal of that runner to complete
inline constexpr int error_no_bust = 20;            // a pay-off for no bust the server offered it for
inline constexpr int error_runner_busy = 21;        // the runner of a deal is not the player's or not free
inline constexpr int error_not_enough_goods = 22;   // a sale of more goods than the storage holds
// The deal refusals the game shows to the player.
inline constexpr int error_deal_conditions_changed = 30;  // the dealer's price or amount is not the one agreed
inline constexpr int error_shop_not_available = 31;       // no such dealer or shop for the commodity now
inline constexpr int error_price_out_of_range = 18; // an own price outside the market's allowed range
inline constexpr int error_commodity_locked = 19;   // a commodity the player's crew has not unlocked
inline constexpr int error_no_quest = 25;           // no quest of that id to complete (unknown, done or not yet shown)
// The loan requests' own refusals (a code's meaning belongs to the request it answers).
inline constexpr int error_loan_not_enough_money = 30;  // an instalment larger than the player's cash
inline constexpr int error_loan_open = 26;          // a loan taken while one is open
inline constexpr int error_no_loan = 27;            // a payment with no loan open
inline constexpr int error_image_refused = 40;      // an avatar photo the server does not take (or could not store)
inline constexpr int error_quest_closed = 26;       // a quest or task that takes no more work (not activated, expired, done)

}  // namespace velmora2::native::protocol
