// The source that the shared precompiled headers are made for (cmake/library_pch.cmake).
