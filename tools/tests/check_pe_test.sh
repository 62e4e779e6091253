#!/usr/bin/env bash
# tools/check-pe on small images built here with the i686 toolchain: a folder that passes, and each fault
# that must keep a program from being shipped (an import the lowest supported Windows lacks, an unlisted
# import, a DLL that is not there or lacks the number, a manifest that claims other Windows versions or no
# per-monitor DPI awareness v2, a program without manifest, a missing program, a 64-bit image, a version
# resource that is missing, incomplete or of another version than the rest); and on copies
# of the product, a library that exports its registration under another name and a program that binds it by
# name.
#
#   check_pe_test.sh ROOT
root=${1:?usage: check_pe_test.sh ROOT}
. "$root/tools/tests/expect.sh"
cd "$expect_dir"
cc=i686-w64-mingw32-gcc
windres=i686-w64-mingw32-windres

# A manifest with the given supportedOS identifiers and DPI awareness.
manifest() {
    local awareness=$1
    shift
    printf '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    printf '<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">\n'
    printf '<compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1"><application>\n'
    for id in "$@"; do printf '<supportedOS Id="%s"/>\n' "$id"; done
    printf '</application></compatibility>\n<application xmlns="urn:schemas-microsoft-com:asm.v3"><windowsSettings>\n'
    printf '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">%s</dpiAwareness>\n' "$awareness"
    printf '</windowsSettings></application></assembly>\n'
}
windows10="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
windows7="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"

# The version resource of a test image, from these values; version_values resets them for an image called
# NAME. v_none=1: no version resource.
version_values() {
    v_none=0 v_numbers="1,2,3,4" v_file="1.2.3-4-gabc" v_product_version="1.2.3-4-gabc" v_product="Kiv"
    v_description="A test program" v_original=$1 v_copyright="Copyright (c) 2026 the Kiv authors"
}
version_rc() {
    [ "$v_none" -eq 0 ] || return 0
    printf '#include <winver.h>\n1 VERSIONINFO\nFILEVERSION %s\nPRODUCTVERSION %s\nBEGIN\n' "$v_numbers" "$v_numbers"
    printf ' BLOCK "StringFileInfo"\n BEGIN\n  BLOCK "040904B0"\n  BEGIN\n'
    printf '   VALUE "%s", "%s"\n' FileDescription "$v_description" FileVersion "$v_file" \
        LegalCopyright "$v_copyright" OriginalFilename "$v_original" ProductName "$v_product" \
        ProductVersion "$v_product_version"
    printf '  END\n END\n BLOCK "VarFileInfo"\n BEGIN\n  VALUE "Translation", 0x0409, 1200\n END\nEND\n'
}

# program NAME.exe MANIFEST_FILE|- C_SOURCE [LIBS...]: an i686 program, with the manifest and a version
# resource as its resources: the version resource of a good image called $as (NAME when not set), changed by
# the assignments in $v_change.
program() {
    local name=$1 manifest_file=$2 source=$3
    shift 3
    version_values "${as:-$name}"
    eval "${v_change:-}"
    printf '%s\n' "$source" >"${name%.exe}.c"
    local objects=("${name%.exe}.c")
    {
        if [ "$manifest_file" != - ]; then printf '#include <winuser.h>\n1 RT_MANIFEST "%s"\n' "$manifest_file"; fi
        version_rc
    } >"${name%.exe}.rc"
    if [ -s "${name%.exe}.rc" ]; then
        $windres "${name%.exe}.rc" -o "${name%.exe}.res.o"
        objects+=("${name%.exe}.res.o")
    fi
    $cc -O1 "${objects[@]}" -o "$name" -L. "$@" || expect_fail "could not build $name"
}

manifest PerMonitorV2 "$windows10" >good.manifest
manifest PerMonitorV2 "$windows10" "$windows7" >windows7.manifest
manifest PerMonitorV2 >no-os.manifest
manifest PerMonitor "$windows10" >v1.manifest

# Nelvix.dll exports its registration as number 2; programs bind it by that number.
printf '__declspec(dllexport) unsigned __stdcall NelvixRegisterDevices(void* w, const void* f, unsigned n)\n{ return 0; }\n' >nelvix.c
printf 'LIBRARY Nelvix.dll\nEXPORTS\n    NelvixRegisterDevices@12 @2\n' >nelvix.def
version_values Nelvix.dll
version_rc >nelvix.rc
$windres nelvix.rc -o nelvix.res.o
$cc -shared nelvix.c nelvix.res.o nelvix.def -o Nelvix.dll
sed 's/@2/@3 NONAME/' nelvix.def >nelvix3.def
sed 's/ @2/ @2 NONAME/' nelvix.def >nelvix_import.def
i686-w64-mingw32-dlltool --input-def nelvix_import.def --output-lib libnelvix2.a --dllname Nelvix.dll
i686-w64-mingw32-dlltool --input-def nelvix3.def --output-lib libnelvix3.a --dllname Nelvix.dll

uses_nelvix='#include <windows.h>
unsigned __stdcall NelvixRegisterDevices(HWND, const void*, unsigned);
int main(void) { return (int)NelvixRegisterDevices(0, 0, 0) + MessageBoxW(0, L"", L"", 0); }'
plain='#include <windows.h>
int main(void) { return MessageBoxW(0, L"", L"", 0); }'

# A folder with the suite's required programs, each a copy of the given program built under that name.
suite() {
    local folder=$1 from=$2
    mkdir -p "$folder"
    for p in KivScroll.exe KivStart.exe KivResume.exe; do cp "${from%.exe}-$p" "$folder/$p"; done
}

program good.exe good.manifest "$uses_nelvix" -lnelvix2
for p in KivScroll.exe KivStart.exe KivResume.exe; do
    as=$p program "good-$p" good.manifest "$uses_nelvix" -lnelvix2
done
suite good good.exe
cp Nelvix.dll good/
expect 0 "a folder of good images passes" "$root/tools/check-pe" --images-only good
expect_in "and says so" "$out" "4 images are PE32 i386"

# fails_with IMAGE MESSAGE [NAME]: a folder that holds the good suite plus IMAGE (under NAME) fails, saying
# MESSAGE.
fails_with() {
    local image=$1 message=$2 name=${3:-$1} folder="case-${1%.exe}"
    suite "$folder" good.exe
    cp Nelvix.dll "$folder/"
    cp "$image" "$folder/$name"
    expect 1 "check-pe refuses $image" "$root/tools/check-pe" --images-only "$folder"
    expect_in "check-pe on $image says why" "$err" "$message"
}

program newer.exe good.manifest '#include <windows.h>
int main(void) { return (int)GetSystemDpiForProcess(0); }' -luser32
fails_with newer.exe "newer.exe imports user32.dll GetSystemDpiForProcess, which needs Windows 10.0.17134; the suite supports Windows 10, version 1703 (10.0.15063) and later"

program unlisted.exe good.manifest '#include <windows.h>
int main(void) { return (int)GetWindowContextHelpId(0); }' -luser32
fails_with unlisted.exe "unlisted.exe imports user32.dll GetWindowContextHelpId, which tools/windows-functions.txt does not list"

program wrong-number.exe good.manifest "$uses_nelvix" -lnelvix3
fails_with wrong-number.exe "wrong-number.exe imports #3 from nelvix.dll, which nelvix.dll does not export"

program gdiplus.exe good.manifest '#include <windows.h>
int __stdcall GdiplusShutdown(ULONG_PTR);
int main(void) { GdiplusShutdown(0); return 0; }' -lgdiplus
fails_with gdiplus.exe "gdiplus.exe imports GdiplusShutdown from gdiplus.dll, which is neither a system DLL the suite uses nor a DLL in the folder"

program windows7.exe windows7.manifest "$plain"
fails_with windows7.exe "windows7.exe's manifest names Windows 6.1 as supported"
as=KivTilt.exe program no-os.exe no-os.manifest "$plain"
fails_with no-os.exe "KivTilt.exe's manifest does not name Windows 10.0 ($windows10) as supported" KivTilt.exe
as=KivPanel.exe program v1.exe v1.manifest "$plain"
fails_with v1.exe "KivPanel.exe's manifest does not declare per-monitor DPI awareness v2" KivPanel.exe
suite case-helper good.exe
program no-os.exe no-os.manifest "$plain"
program v1.exe v1.manifest "$plain"
cp Nelvix.dll no-os.exe v1.exe case-helper/
expect 0 "a helper program's manifest may name no system and no DPI awareness" \
    "$root/tools/check-pe" --images-only case-helper

program KivTilt.exe - "$plain"
fails_with KivTilt.exe "KivTilt.exe carries no manifest"

# Every image carries the version resource, one version for the whole folder. Each case: the change to a
# good image's resource, and what check-pe says.
while IFS='|' read -r change message; do
    v_change=$change program version.exe good.manifest "$plain"
    fails_with version.exe "$message"
done <<'EOF'
v_none=1|version.exe carries no version resource
v_product=Kyv|version.exe's version resource names the product [Kyv], not [Kiv]
v_product=|version.exe's version resource names the product [], not [Kiv]
v_product_version=1.2.4|version.exe's file version [1.2.3-4-gabc] and product version [1.2.4] differ or are empty
v_file= v_product_version=|version.exe's file version [] and product version [] differ or are empty
v_numbers=1,2,4,4|version.exe's version numbers [1,2,4,4] are not those of its version [1.2.3-4-gabc]
v_file=1.2.4 v_product_version=1.2.4 v_numbers=1,2,4,0|version.exe carries the version [1.2.4], Kiv
v_file=1.2.4 v_product_version=1.2.4 v_numbers=1,2,4,0|[1.2.3-4-gabc]: one version for the suite
v_description=|version.exe's version resource has no description in English: []
v_description=高速スクロール|version.exe's version resource has no description in English
v_original=other.exe|version.exe's version resource gives another original file name: [other.exe]
v_copyright='(c) Kiv'|version.exe's version resource has no copyright line: [(c) Kiv]
EOF
as=VERSION.EXE program version.exe good.manifest "$plain"
suite case-name good.exe
cp Nelvix.dll version.exe case-name/
expect 0 "the original file name in other letter case" "$root/tools/check-pe" --images-only case-name
program test-tool.exe - "$plain"
suite case-tool good.exe
cp test-tool.exe Nelvix.dll case-tool/
expect 0 "a program outside the suite needs no manifest" "$root/tools/check-pe" --images-only case-tool

mkdir -p missing
cp good-KivScroll.exe missing/KivScroll.exe
cp good-KivResume.exe missing/KivResume.exe
cp Nelvix.dll missing/
expect 1 "a folder without KivStart.exe" "$root/tools/check-pe" missing
expect_in "names the missing program" "$err" "KivStart.exe is missing"

printf 'int main(void) { return 0; }\n' >wide.c
x86_64-w64-mingw32-gcc wide.c -o wide.exe
fails_with wide.exe "wide.exe is not a PE32 i386 image"

# The product as built: every image of the i686 build, when there is one; and the suite's rules for the
# library, on copies of that build with one image changed.
if [ -d "$root/build/win32/bin" ]; then
    expect 0 "the i686 build passes" "$root/tools/check-pe" "$root/build/win32/bin"

    # product_with FOLDER: a copy of the i686 build's images.
    product_with() {
        mkdir -p "$1"
        cp "$root"/build/win32/bin/*.exe "$root"/build/win32/bin/*.dll "$1/"
    }
    product_with decorated
    cp Nelvix.dll decorated/Nelvix.dll
    expect 1 "a library that exports the decorated name" "$root/tools/check-pe" decorated
    expect_in "names what it exports" "$err" \
        "Nelvix.dll exports [#2 NelvixRegisterDevices@12], expected [#2 NelvixRegisterDevices]"

    i686-w64-mingw32-dlltool -k --input-def nelvix.def --output-lib libnelvix-byname.a --dllname Nelvix.dll
    program byname.exe good.manifest "$uses_nelvix" -lnelvix-byname
    product_with by-name
    cp byname.exe by-name/
    expect 1 "a program that binds the library by name" "$root/tools/check-pe" by-name
    expect_in "names the binding" "$err" \
        "byname.exe binds Nelvix.dll as [NelvixRegisterDevices], expected number 2 alone, by number"
fi
expect_done
