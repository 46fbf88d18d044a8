# Writes the service worker (TEMPLATE to OUTPUT) for the release that FILES
# (separated by "|", each in SITE) make: BELVANO_SITE_RELEASE is the start of
# a hash of their contents, the same for the same files on any machine, and
# BELVANO_SITE_FILES each file's address with its SHA-256, the home page
# under its folder's name ("./").
string(REPLACE "|" ";" files "${FILES}")
list(SORT files)
set(hashes "")
set(entries "")
foreach(file IN LISTS files)
    file(SHA256 "${file}" hash)
    string(APPEND hashes "${hash}\n")
    file(RELATIVE_PATH address "${SITE}" "${file}")
    if(address STREQUAL "index.html")
        set(address "./")
    endif()
    list(APPEND entries "    '${address}': '${hash}'")
endforeach()
string(SHA256 release "${hashes}")
string(SUBSTRING "${release}" 0 16 BELVANO_SITE_RELEASE)
list(JOIN entries ",\n" BELVANO_SITE_FILES)
set(BELVANO_SITE_FILES "{\n${BELVANO_SITE_FILES},\n}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
