#pragma once

#include <cstddef>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

// Stands behind a stream, std::cout unless another is named, for its
// lifetime and keeps what is written there,
// with the places where the stream was flushed: the length of the text at
// each flush. It has no buffer of its own, so every character reaches it
// when it is written and a flush shows only as a call of sync().
class StreamCapture : private std::streambuf {
public:
    explicit StreamCapture(std::ostream& stream = std::cout) : stream_(stream), previous_(stream.rdbuf(this))
    {
        // Room in advance, so that capturing never allocates while a test
        // counts allocations.
        text_.reserve(text_room);
        flushes_.reserve(flush_room);
    }
    ~StreamCapture() override { stream_.rdbuf(previous_); }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    [[nodiscard]] const std::string& text() const { return text_; }
    [[nodiscard]] const std::vector<std::size_t>& flushes() const { return flushes_; }

    // Where the flushes fall when every line is flushed as it ends, and at
    // no other place.
    [[nodiscard]] std::vector<std::size_t> line_ends() const
    {
        std::vector<std::size_t> ends;
        for (std::size_t i = 0; i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ends.push_back(i + 1);
            }
        }
        return ends;
    }

private:
    int_type overflow(int_type character) override
    {
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            text_.push_back(traits_type::to_char_type(character));
        }
        return traits_type::not_eof(character);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        text_.append(text, static_cast<std::size_t>(count));
        return count;
    }

    int sync() override
    {
        flushes_.push_back(text_.size());
        return 0;
    }

    static constexpr std::size_t text_room = 4096;
    static constexpr std::size_t flush_room = 256;

    std::ostream& stream_;
    std::streambuf* previous_;
    std::string text_;
    std::vector<std::size_t> flushes_;
};
