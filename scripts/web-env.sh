# Sourced by the web scripts: the environment Debian's emscripten needs.
# Its JS tools load Debian's node modules (acorn) from the system folder.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
