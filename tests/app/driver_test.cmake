# The automation driver end to end: a first run, the audio switch kept across a restart, a bad
# script line and a screenshot.
# Run as: cmake -DTENFOLD=<the tenfold program> -DWORK=<scratch folder> -P driver_test.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT TENFOLD OR NOT WORK)
    message(FATAL_ERROR "driver_test.cmake needs -DTENFOLD=<program> and -DWORK=<folder>")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(DATA "${WORK}/data")
# 2026-01-01T12:00:00 in ticks (100 ns units since 0001-01-01 00:00).
set(START_TICKS 639028656000000000)

# Plays SCRIPT_TEXT over the shared data folder; sets <prefix>_RC, <prefix>_OUT, <prefix>_ERR.
function(play prefix script_text)
    file(WRITE "${WORK}/${prefix}.txt" "${script_text}")
    execute_process(
        COMMAND "${TENFOLD}" --headless --data-dir "${DATA}" --now 2026-01-01T12:00:00
                --script "${WORK}/${prefix}.txt"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(${prefix}_RC "${rc}" PARENT_SCOPE)
    set(${prefix}_OUT "${out}" PARENT_SCOPE)
    set(${prefix}_ERR "${err}" PARENT_SCOPE)
endfunction()

function(expect_ok prefix)
    if(NOT "${${prefix}_RC}" STREQUAL "0")
        message(FATAL_ERROR "${prefix}: exit status ${${prefix}_RC}\n${${prefix}_ERR}")
    endif()
endfunction()

# Fails unless the dump's value at the path given after EXPECTED equals EXPECTED (as text, or as
# a number when both are numbers).
function(expect_json name dump expected)
    string(JSON value ERROR_VARIABLE problem GET "${dump}" ${ARGN})
    if(problem)
        message(FATAL_ERROR "${name}: ${ARGN}: ${problem}\n${dump}")
    endif()
    if(expected MATCHES "^-?[0-9.]+$" AND value MATCHES "^-?[0-9.]+$")
        if(NOT value EQUAL expected)
            message(FATAL_ERROR "${name}: ${ARGN} is ${value}, expected ${expected}")
        endif()
    elseif(NOT value STREQUAL expected)
        message(FATAL_ERROR "${name}: ${ARGN} is ${value}, expected ${expected}")
    endif()
endfunction()

# ---- a first run reaches the home scene with the first-run record saved ----
play(first "wait 2\ndump -\n")
expect_ok(first)
expect_json(first "${first_OUT}" scn_home scene)
expect_json(first "${first_OUT}" 5 save heart)
expect_json(first "${first_OUT}" 1 save levelMax)
expect_json(first "${first_OUT}" 0 save coin)
expect_json(first "${first_OUT}" ON save isSoundOn)
expect_json(first "${first_OUT}" ON audio musicPlaying)
expect_json(first "${first_OUT}" 1 audio soundVolume)
string(JSON stages LENGTH "${first_OUT}" save stagesList)
if(NOT stages EQUAL 100)
    message(FATAL_ERROR "first: ${stages} stage records, expected 100")
endif()
# The record is made when the loads run, about a second after the clock was set.
string(JSON next GET "${first_OUT}" save nextHeartTime)
math(EXPR later "${next} - ${START_TICKS}")
if(later LESS 10000000 OR later GREATER 20000000)
    message(FATAL_ERROR "first: nextHeartTime ${next} is not 1 to 2 s after ${START_TICKS}")
endif()

# ---- the audio switch, and a restart over the same data ----
play(mute "wait 2\ntap bSound\ndump -\n")
expect_ok(mute)
expect_json(mute "${mute_OUT}" OFF save isSoundOn)
expect_json(mute "${mute_OUT}" OFF save isMusicOn)
expect_json(mute "${mute_OUT}" 0 audio soundVolume)
expect_json(mute "${mute_OUT}" 0 audio musicVolume)
expect_json(mute "${mute_OUT}" ON audio musicPlaying)

play(restart "wait 2\ndump -\n")
expect_ok(restart)
expect_json(restart "${restart_OUT}" OFF save isSoundOn)
expect_json(restart "${restart_OUT}" 0 audio soundVolume)
expect_json(restart "${restart_OUT}" 0 audio musicVolume)
expect_json(restart "${restart_OUT}" ON audio musicPlaying)

# ---- a level asked for as the first command waits for start-up's loads ----
play(first_level "level 1\nwait 2\ndump -\n")
expect_ok(first_level)
expect_json(first_level "${first_level_OUT}" scn_play scene)
string(JSON shape GET "${first_level_OUT}" play tray 0 id)
if(shape LESS 0)
    message(FATAL_ERROR "first_level: the tray was filled from an empty shape pool")
endif()

# ---- a drag whose board goes away with a scene change fails cleanly with status 2 ----
play(gone "level 1\nwait 2\ntap targetPopup\nlevel 1\nframes 26\ndrag_shape 0 4 4\ndump -\n")
if(NOT gone_RC EQUAL 2 OR NOT gone_ERR MATCHES "script line 6 \"drag_shape 0 4 4\": the board")
    message(FATAL_ERROR "gone: exit status ${gone_RC}, expected 2 and line 6 named:\n${gone_ERR}")
endif()

# ---- a command that cannot be carried out names its line and exits with status 2 ----
play(bad "wait 1\n# a comment\nfrobnicate 3\ndump -\n")
if(NOT bad_RC EQUAL 2)
    message(FATAL_ERROR "bad: exit status ${bad_RC}, expected 2")
endif()
string(REGEX MATCHALL "[^\n]*script line[^\n]*" named "${bad_ERR}")
list(LENGTH named lines)
if(NOT lines EQUAL 1 OR NOT named MATCHES "script line 3.*frobnicate")
    message(FATAL_ERROR "bad: expected one line naming script line 3, got:\n${bad_ERR}")
endif()
if(NOT bad_OUT STREQUAL "")
    message(FATAL_ERROR "bad: nothing after the failing line runs, but it printed:\n${bad_OUT}")
endif()

# Numbers a frame count, a position or the clock cannot hold are refused, not wrapped around.
foreach(line "wait 1e12" "frames 99999999999" "down 1e300 10" "move 10 -1e40" "clock +1e300")
    play(number "${line}\ndump -\n")
    if(NOT number_RC EQUAL 2 OR NOT number_ERR MATCHES "script line 1")
        message(FATAL_ERROR "\"${line}\": exit status ${number_RC}, expected 2 and the line named:\n"
                            "${number_ERR}")
    endif()
endforeach()

# ---- a screenshot is a PNG file ----
play(shot "wait 2\nshot ${WORK}/home.png\n")
expect_ok(shot)
if(NOT EXISTS "${WORK}/home.png")
    message(FATAL_ERROR "shot: no file written")
endif()
file(SIZE "${WORK}/home.png" size)
file(READ "${WORK}/home.png" signature LIMIT 8 HEX)
if(size LESS 100 OR NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "shot: ${size} bytes starting ${signature} is not a PNG picture")
endif()

# ---- unusable options end the program with one line and status 2, before anything runs ----
file(WRITE "${WORK}/ok.txt" "wait 1\ndump -\n")
foreach(case "--script;${WORK}" "--config;${WORK}" "--data-dir;" "--size;540x960x3"
             "--config;${WORK}/no-such-settings.json")
    list(GET case 0 option)
    list(LENGTH case parts)
    set(value "")
    if(parts GREATER 1)
        list(GET case 1 value)
    endif()
    set(args --headless --data-dir "${DATA}" --script "${WORK}/ok.txt" ${option} "${value}")
    execute_process(COMMAND "${TENFOLD}" ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    string(REGEX MATCHALL "tenfold: [^\n]*" said "${err}")
    list(LENGTH said lines)
    if(NOT rc EQUAL 2 OR NOT lines EQUAL 1 OR NOT out STREQUAL "")
        message(FATAL_ERROR "${option} \"${value}\": exit status ${rc}, expected 2 with one line"
                            " and nothing played:\n${err}${out}")
    endif()
endforeach()

# ---- a settings value of the wrong kind ends the program with one line naming the key ----
set(base_settings [=[{"supportEmail": "help@example.org", "payCenterUrl": "http://127.0.0.1:8787",
  "authKey": "driver-key", "messageEncryptKey": "0123456789abcdef", "isOpenMessageEncrypt": true,
  "payCenterAppKey": "driver-app", "payCenterAppSecret": "driver-paycentre-secret!",
  "buildCode": "100", "isPayCenter": true, "allowCleartext": false}]=])
foreach(case "isPayCenter=[]" "isPayCenter=\"yes\"" "allowCleartext=1" "isOpenMessageEncrypt=null"
             "authKey=12345" "payCenterUrl={}" "buildCode=1.5")
    string(REGEX REPLACE "=.*" "" key "${case}")
    string(REGEX REPLACE "^[^=]*=" "" value "${case}")
    string(JSON settings SET "${base_settings}" "${key}" "${value}")
    file(WRITE "${WORK}/wrong-kind.json" "${settings}")
    execute_process(COMMAND "${TENFOLD}" --headless --data-dir "${DATA}" --script "${WORK}/ok.txt"
                            --config "${WORK}/wrong-kind.json"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX MATCHALL "tenfold: [^\n]*" said "${err}")
    list(LENGTH said lines)
    if(NOT rc EQUAL 2 OR NOT lines EQUAL 1 OR NOT said MATCHES "\"${key}\"" OR NOT out STREQUAL "")
        message(FATAL_ERROR "settings ${key}: ${value}: exit status ${rc}, expected 2 with one line"
                            " naming the key and nothing played:\n${err}${out}")
    endif()
endforeach()
# The kinds each key legitimately has: switches as the texts "true" / "false", a whole build code.
foreach(case "isOpenMessageEncrypt=\"true\"" "isPayCenter=\"false\"" "allowCleartext=\"false\""
             "buildCode=107")
    string(REGEX REPLACE "=.*" "" key "${case}")
    string(REGEX REPLACE "^[^=]*=" "" value "${case}")
    string(JSON settings SET "${base_settings}" "${key}" "${value}")
    file(WRITE "${WORK}/right-kind.json" "${settings}")
    execute_process(COMMAND "${TENFOLD}" --headless --data-dir "${DATA}" --script "${WORK}/ok.txt"
                            --config "${WORK}/right-kind.json"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "settings ${key}: ${value}: exit status ${rc}, expected 0:\n${err}")
    endif()
endforeach()

# A screenshot that cannot be written is a failure, not a silent success.
play(fullshot "wait 1\nshot /dev/full\n")
if(NOT fullshot_RC EQUAL 2 OR NOT fullshot_ERR MATCHES "script line 2")
    message(FATAL_ERROR "shot /dev/full: exit status ${fullshot_RC}, expected 2:\n${fullshot_ERR}")
endif()

# The windowed game with no display says so in one line and ends, instead of running unseen
# until killed. The tests run under a virtual display: the command takes it away.
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            --unset=SDL_VIDEODRIVER "${TENFOLD}" --data-dir "${DATA}"
    TIMEOUT 60 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCHALL "\n" breaks "${err}")
list(LENGTH breaks lines)
if(NOT rc EQUAL 2 OR NOT lines EQUAL 1 OR NOT err MATCHES "no display.*--headless")
    message(FATAL_ERROR "no display: exit status ${rc}, expected 2 with one line saying to set a"
                        " display or use --headless:\n${err}${out}")
endif()
