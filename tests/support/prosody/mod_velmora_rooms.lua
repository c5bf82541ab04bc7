-- The game's rooms on a test chat server (loaded on the MUC component by the tests'
-- configuration). The persistent rooms named in "velmora_rooms" exist from the start, so no
-- player needs to (or, with restrict_room_creation, may) create one; and an occupant's nickname
-- is its account's local part, so no logged-in account can speak in a room under another
-- player's id. The shared chat password lets any client log in as any account; this rule only
-- ties what a session says in a room to the account it logged in as.
local jid = require "util.jid";
local st = require "util.stanza";
local mod_muc = module:depends("muc");

for _, name in ipairs(module:get_option_array("velmora_rooms", {})) do
	local room_jid = name .. "@" .. module.host;
	local room = mod_muc.get_room_from_jid(room_jid) or mod_muc.create_room(room_jid);
	room:set_persistent(true);
	room:save(true);
end

local function refuse_foreign_nick(event, occupant)
	local nick = jid.resource(occupant.nick);
	local account = jid.node(event.stanza.attr.from);
	if nick == nil or nick ~= account then
		module:log("info", "refused the nickname %s of %s in %s", tostring(nick), tostring(event.stanza.attr.from),
			event.room.jid);
		event.origin.send(st.error_reply(event.stanza, "cancel", "not-acceptable",
			"The nickname in this room is the account's own name", event.room.jid));
		return true;
	end
end

-- Before the built-in checks (bans, nick validation), for joins and for nickname changes.
module:hook("muc-occupant-pre-join", function(event)
	return refuse_foreign_nick(event, event.occupant);
end, 100);
module:hook("muc-occupant-pre-change", function(event)
	return refuse_foreign_nick(event, event.dest_occupant);
end, 100);

-- Every host is up once the server has started: the tests wait for this line.
module:hook_global("server-started", function()
	module:log("info", "rooms ready");
end);
