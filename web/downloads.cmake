# The downloads the home page offers. BELVANO_DOWNLOADS_DIR names a folder
# that scripts/release.sh filled: the installers, the portable zips, the
# Debian package and a file COMMIT naming the commit they were built from.
# Each file is copied to <site>/downloads and listed with its size and SHA-256, both worked out here
# from the very bytes the site serves. A folder from another commit than this
# tree's is refused, so the page never offers another version's programs.
# Without the folder the page has no download section.
include(${PROJECT_SOURCE_DIR}/cmake/sourcecommit.cmake)
set(BELVANO_DOWNLOADS_DIR "" CACHE PATH
    "Folder of installers and packages the web site offers, made by scripts/release.sh")

# 1234567 -> 1,234,567
function(belvano_group_digits number out)
    set(text "")
    while(number MATCHES "^([0-9]+)([0-9][0-9][0-9])$")
        set(text ",${CMAKE_MATCH_2}${text}")
        set(number ${CMAKE_MATCH_1})
    endwhile()
    set(${out} "${number}${text}" PARENT_SCOPE)
endfunction()

# Decimal units, one decimal place, as a browser's download list shows them.
function(belvano_size_text bytes out)
    if(bytes LESS 1000000)
        set(unit 1000)
        set(name kB)
    else()
        set(unit 1000000)
        set(name MB)
    endif()
    math(EXPR tenths "(${bytes} * 10 + ${unit} / 2) / ${unit}")
    math(EXPR whole "${tenths} / 10")
    math(EXPR tenth "${tenths} % 10")
    set(${out} "${whole}.${tenth} ${name}" PARENT_SCOPE)
endfunction()

# What a file is, in both languages, from the name the build gave it; and
# where it goes in the list.
function(belvano_download_kind name rank_out zh_out en_out)
    if(name MATCHES "^belvano-.*-x64-setup\\.exe$")
        set(rank 1)
        set(zh "Windows 64 位安装程序")
        set(en "Windows 64-bit installer")
    elseif(name MATCHES "^belvano-.*-x64-portable\\.zip$")
        set(rank 2)
        set(zh "Windows 64 位便携版（zip：解压即可运行，设置保存在程序旁边）")
        set(en "Windows 64-bit portable (zip: unpack and run; settings stay beside the program)")
    elseif(name MATCHES "^belvano-.*-x86-setup\\.exe$")
        set(rank 3)
        set(zh "Windows 32 位安装程序（32 位和 64 位 Windows 都能运行）")
        set(en "Windows 32-bit installer (runs on 32- and 64-bit Windows)")
    elseif(name MATCHES "^belvano-.*-x86-portable\\.zip$")
        set(rank 4)
        set(zh "Windows 32 位便携版（zip，32 位和 64 位 Windows 都能运行）")
        set(en "Windows 32-bit portable (zip, runs on 32- and 64-bit Windows)")
    elseif(name MATCHES "^belvano_.*_amd64\\.deb$")
        set(rank 5)
        set(zh "Debian / Ubuntu 软件包（64 位电脑）")
        set(en "Debian / Ubuntu package (64-bit PC)")
    elseif(name MATCHES "^belvano_.*_([a-z0-9]+)\\.deb$")
        set(rank 6)
        set(zh "Debian / Ubuntu 软件包（${CMAKE_MATCH_1}）")
        set(en "Debian / Ubuntu package (${CMAKE_MATCH_1})")
    else()
        message(FATAL_ERROR "BELVANO_DOWNLOADS_DIR: ${name} is neither an installer, "
                            "a portable zip nor a Debian package of Belvano; the page cannot "
                            "say what it is")
    endif()
    set(${rank_out} ${rank} PARENT_SCOPE)
    set(${zh_out} "${zh}" PARENT_SCOPE)
    set(${en_out} "${en}" PARENT_SCOPE)
endfunction()

# Sets DOWNLOADS_SECTION in the caller, the markup index.html takes.
function(belvano_downloads site)
    # Whatever an earlier configure copied goes: the list is rebuilt from the folder.
    file(REMOVE_RECURSE ${site}/downloads)
    set(DOWNLOADS_SECTION "" PARENT_SCOPE)
    if(BELVANO_DOWNLOADS_DIR STREQUAL "")
        return()
    endif()
    set(dir ${BELVANO_DOWNLOADS_DIR})
    if(NOT IS_DIRECTORY "${dir}")
        message(FATAL_ERROR "BELVANO_DOWNLOADS_DIR: no folder ${dir}")
    endif()
    if(NOT EXISTS "${dir}/COMMIT")
        message(FATAL_ERROR "BELVANO_DOWNLOADS_DIR: ${dir} has no COMMIT file naming the "
                            "commit its files were built from (scripts/release.sh writes it)")
    endif()
    file(STRINGS "${dir}/COMMIT" built LIMIT_COUNT 1)
    belvano_source_commit(here)
    if(NOT built MATCHES "^[0-9a-f]+(-dirty)?$")
        message(FATAL_ERROR "BELVANO_DOWNLOADS_DIR: ${dir}/COMMIT names no commit")
    endif()
    if(NOT built STREQUAL here)
        message(FATAL_ERROR "BELVANO_DOWNLOADS_DIR: the files in ${dir} were built from "
                            "${built}, this tree is ${here}; build them again from this tree "
                            "(scripts/release.sh)")
    endif()
    # A new COMMIT (the folder gathered again) configures the site again.
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
        CMAKE_CONFIGURE_DEPENDS ${dir}/COMMIT)

    file(GLOB files LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
    list(REMOVE_ITEM files COMMIT)
    if(NOT files)
        message(FATAL_ERROR "BELVANO_DOWNLOADS_DIR: nothing to offer in ${dir}")
    endif()
    set(entries "")
    foreach(name IN LISTS files)
        # The name goes into the page and the address as it is.
        if(NOT name MATCHES "^[A-Za-z0-9][A-Za-z0-9._+-]*$")
            message(FATAL_ERROR "BELVANO_DOWNLOADS_DIR: ${name}: a name of letters, digits and ._+- only")
        endif()
        belvano_download_kind(${name} rank zh en)
        list(APPEND entries "${rank}/${name}")
    endforeach()
    list(SORT entries)

    set(items "")
    set(deb "")
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "^[0-9]+/" "" name "${entry}")
        # The copy is what the list describes: sum and size come from it.
        configure_file(${dir}/${name} ${site}/downloads/${name} COPYONLY)
        set(copy ${site}/downloads/${name})
        file(SIZE ${copy} bytes)
        file(SHA256 ${copy} sum)
        belvano_size_text(${bytes} size)
        belvano_group_digits(${bytes} exact)
        belvano_download_kind(${name} rank zh en)
        if(name MATCHES "\\.deb$" AND deb STREQUAL "")
            set(deb ${name})
        endif()
        string(APPEND items
            "    <li>\n"
            "      <a href=\"downloads/${name}\" download>${name}</a>\n"
            "      <span class=\"what\">${zh} <span lang=\"en\">${en}</span></span>\n"
            "      <span class=\"size\">${size}（${exact} 字节 <span lang=\"en\">bytes</span>）</span>\n"
            "      <span class=\"sum\">SHA-256 <code>${sum}</code></span>\n"
            "    </li>\n")
    endforeach()

    set(deb_line "")
    if(deb)
        set(deb_line "\n  <p>安装 Debian / Ubuntu 软件包 <span lang=\"en\">To install the Debian / Ubuntu package</span>:
    <code>sudo apt install ./${deb}</code></p>")
    endif()
    string(REGEX REPLACE "-dirty$" "" commit "${built}")
    set(dirty "")
    if(built MATCHES "-dirty$")
        set(dirty "\n    （构建时有未提交的改动 <span lang=\"en\">with changes not yet committed</span>）")
    endif()
    # Anyone can rebuild the files from the commit and get the same bytes;
    # the command carries the address the programs were built for.
    set(rebuild "")
    if(NOT built MATCHES "-dirty$")
        set(url_arg "${BELVANO_WEB_URL}")
        if(NOT url_arg MATCHES "^[A-Za-z0-9:/._~%+=,-]*$")
            string(REPLACE "'" "'\\''" url_arg "${url_arg}")
            set(url_arg "'${url_arg}'")
        endif()
        string(REPLACE "&" "&amp;" url_arg "${url_arg}")
        string(REPLACE "<" "&lt;" url_arg "${url_arg}")
        string(REPLACE ">" "&gt;" url_arg "${url_arg}")
        set(rebuild "
  <p class=\"rebuild\">可自行重新构建来核对：在 Debian 12 上，于本项目源代码的克隆中运行下面几行，得到的校验和与上面的逐一相同。</p>
  <p class=\"rebuild\" lang=\"en\">Rebuild to check: on Debian 12, in a clone of the source, these lines give
    the sums above, byte for byte.</p>
  <pre class=\"rebuild\"><code>git checkout ${commit}
bash scripts/setup.sh test
bash scripts/release.sh -DBELVANO_WEB_URL=${url_arg}
sha256sum build-downloads/*</code></pre>")
    endif()
    set(DOWNLOADS_SECTION
"<section class=\"downloads\" aria-labelledby=\"downloads-title\">
  <h2 id=\"downloads-title\">下载 <span lang=\"en\">Download</span></h2>
  <ul>
${items}  </ul>
  <p class=\"commit\">全部由同一次提交构建 <span lang=\"en\">All built from commit</span>
    <code>${commit}</code>${dirty}</p>
  <p>安装前可核对 SHA-256 校验和：Linux 上运行 <code>sha256sum 文件名</code>，Windows 上在 PowerShell 中运行 <code>Get-FileHash 文件名</code>。</p>
  <p lang=\"en\">Check the SHA-256 sum before installing: <code>sha256sum FILE</code> on Linux, <code>Get-FileHash FILE</code> in Windows PowerShell.</p>${rebuild}${deb_line}
</section>
" PARENT_SCOPE)
endfunction()
