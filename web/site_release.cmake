# Writes the service worker (TEMPLATE to OUTPUT) for the release that FILES
# (separated by "|") make: BELVANO_SITE_RELEASE is the start of a hash of
# their contents, the same for the same files on any machine.
string(REPLACE "|" ";" files "${FILES}")
set(hashes "")
foreach(file IN LISTS files)
    file(SHA256 "${file}" hash)
    string(APPEND hashes "${hash}\n")
endforeach()
string(SHA256 release "${hashes}")
string(SUBSTRING "${release}" 0 16 BELVANO_SITE_RELEASE)
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
