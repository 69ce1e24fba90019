-- Drives Ardour 7 headless (ardour7-lua) with the Dummy backend feeding white noise into the
-- capture ports. Arguments: MODE FOLDER NAME, then for "roll" PRESET SECONDS.
--   create: a new session with a stereo track "Noise" fed from the capture ports with Ostravel
--     on it, and a stereo track "Processed" fed from the first track's output; saves, closes.
--   roll: opens the session, records both tracks for SECONDS seconds, saves, closes; opens it
--     again, prints "value INDEX VALUE" for each of Ostravel's parameters, saves its state as
--     the user preset PRESET and closes.
-- Prints "done" at the end; any failure stops the script with an error.

io.stdout:setvbuf ("no")
local mode, folder, name, preset, seconds = arg[1], arg[2], arg[3], arg[4], tonumber (arg[5])

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (not backend:isnil (), "no Dummy backend")
AudioEngine:set_device_name ("Uniform White Noise")
AudioEngine:set_sample_rate (48000)
assert (AudioEngine:start (false) == 0, "the audio engine did not start")

local function newTrack (session, trackName, connectInputs)
	local tracks = session:new_audio_track (2, 2, nil, 1, trackName, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, connectInputs)
	assert (tracks:size () == 1, "no track " .. trackName)
	return tracks:front ()
end

local function save (session)
	assert (session:save_state ("", false, false, false, false, false) == 0, "could not save")
end

local function open ()
	local session = load_session (folder, name)
	assert (session, "could not open the session")
	return session
end

if mode == "create" then
	local session = create_session (folder, name, 48000)
	assert (session, "no session")

	local noise = newTrack (session, "Noise", true)
	local proc = ARDOUR.LuaAPI.new_plugin (session, "Ostravel", ARDOUR.PluginType.VST3, "")
	assert (not proc:isnil (), "Ardour does not know Ostravel.vst3")
	assert (noise:add_processor_by_index (proc, 0, nil, true), "could not insert Ostravel")

	local processed = newTrack (session, "Processed", false)
	processed:input ():disconnect_all (nil)
	for channel = 0, 1 do
		assert (processed:input ():audio (channel):connect (noise:output ():audio (channel):name ()) == 0, "no connection")
	end

	save (session)
	close_session ()
elseif mode == "roll" then
	local session = open ()
	for _, trackName in ipairs ({ "Noise", "Processed" }) do
		session:route_by_name (trackName):to_track ():rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
	end

	-- The first track plays its input through the plug-in while it records, whatever Ardour's
	-- monitoring model (a choice made here, not one the session keeps).
	session:route_by_name ("Noise"):to_track ():monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
	session:maybe_enable_record (false)
	session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000))
	session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (500000)
	save (session)
	close_session ()

	session = open ()
	local proc = session:route_by_name ("Noise"):nth_plugin (0)
	assert (not proc:isnil (), "Ostravel is gone")
	local plugin = proc:to_insert ():plugin (0)

	for index = 0, plugin:parameter_count () - 1 do
		print ("value", index, (ARDOUR.LuaAPI.get_processor_param (proc, index)))
	end

	assert (plugin:save_preset (preset).valid, "could not save the state as a preset")
	close_session ()
else
	error ("unknown mode " .. tostring (mode))
end

print ("done")

