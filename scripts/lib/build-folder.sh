# Sourced by the scripts that render pictures: ensure_build_folder <folder> sets this machine up and
# configures a sanitizer build there when the folder holds no build yet.
ensure_build_folder() {
    if [[ ! -f "$1/build.ninja" ]]; then
        scripts/setup.sh
        scripts/configure.sh "$1" -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_BUILD_BENCH=OFF
    fi
}
