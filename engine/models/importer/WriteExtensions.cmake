# Writes the extensions that ZrvModelImporter reads as a C++ list of string
# literals: cmake -DPROGRAM=... -DOUTPUT=... -P WriteExtensions.cmake
execute_process(COMMAND ${PROGRAM} --extensions OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${PROGRAM} --extensions failed: ${failed}")
endif()
string(STRIP "${listed}" listed)
string(REPLACE "\n" "\",\n\"" entries "${listed}")
file(WRITE ${OUTPUT} "// The extensions Assimp reads, written by ZrvModelImporter --extensions.\n\"${entries}\"\n")
