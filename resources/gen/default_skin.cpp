// default_skin DIR: writes the built-in look as the skin "default" into DIR/skins/default, from
// the pictures compiled into the program. The build runs it on its own folder, so the program
// ships with its own look as a skin the user can always go back to.
#include "platform/files.hpp"
#include "skin/skinfile.hpp"
#include "ui/skin/builtinskin.hpp"

#include <QCoreApplication>

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    // The JPEG background is decoded by an image plugin, which wants an application object.
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: default_skin DIR\n";
        return 2;
    }
    try {
        // The folder is only ever completed, never overwritten: clear what an earlier build left
        // so that changed pictures reach it.
        const std::string folder = yp::files::join(yp::skinsFolder(argv[1]), yp::kDefaultSkinName);
        for (const yp::SkinPicture& picture : yp::kSkinPictures)
            if (auto old = yp::files::findCaseInsensitive(folder, picture.storedName)) yp::files::removeFile(*old);
        if (auto old = yp::files::findCaseInsensitive(folder, yp::kSkinFileName)) yp::files::removeFile(*old);
        yp::writeBuiltInDefaultSkin(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
