using System;
using System.Collections;
using System.Collections.Generic;

namespace Ocuvex
{
    /// <summary>A capture stream of the library: a camera or a video file (anything OpenCV opens
    /// by name). It is released by <see cref="Dispose"/>, at the end of a <c>using</c> block or by
    /// the finalizer; use after <see cref="Dispose"/> throws
    /// <see cref="ObjectDisposedException"/>. Enumerating it reads frames as new images until it
    /// has none; the caller disposes each.</summary>
    public sealed class VideoStream : IDisposable, IEnumerable<Image>
    {
        long stream;
        bool disposed;

        /// <summary>Open camera number <paramref name="camera"/> (openCameraStream; OpenCV's
        /// numbering, OCUVEX_CAMERA_&lt;n&gt; in the environment may name a file instead). Throws
        /// <see cref="NoCameraException"/> when it did not open.</summary>
        /// <param name="camera">The camera number, 0 the first.</param>
        public VideoStream(int camera)
        {
            Opened("openCameraStream", Native.openCameraStream(ref stream, camera));
        }

        /// <summary>Open a video file (openFileStream). Throws
        /// <see cref="NoVideoFileException"/> when it did not open.</summary>
        /// <param name="path">The file, or anything OpenCV opens by name.</param>
        public VideoStream(string path)
        {
            Opened("openFileStream", Native.openFileStream(ref stream, Text.Path(path)));
        }

        void Opened(string export, int status)
        {
            if (status == 0) return;
            GC.SuppressFinalize(this);
            disposed = true;
            throw OcuvexException.For(export, status);
        }

        /// <summary>Releases the stream if <see cref="Dispose"/> was never called.</summary>
        ~VideoStream()
        {
            if (stream != 0) Native.closeStream(ref stream);
        }

        /// <summary>The stream's handle as the library hands it out.</summary>
        public long Handle => Live().stream;

        /// <summary>Release the stream (closeStream); a second call is harmless.</summary>
        public void Dispose()
        {
            if (disposed) return;
            disposed = true;
            Native.closeStream(ref stream);
            GC.SuppressFinalize(this);
        }

        VideoStream Live()
        {
            if (disposed) throw new ObjectDisposedException(nameof(VideoStream));
            return this;
        }

        /// <summary>The next frame as a new image (readImageFromCameraStream); throws
        /// <see cref="NoDataException"/> when there is none (the end of a file).</summary>
        public Image Read()
        {
            var image = new Image();
            try {
                return Read(image);
            } catch {
                image.Dispose();
                throw;
            }
        }

        /// <summary>The next frame into <paramref name="image"/>, which is replaced and
        /// returned; at the end it throws <see cref="NoDataException"/> and the image keeps its
        /// content; an industrial camera that has gone throws <see cref="NoCameraException"/>
        /// (open it again).</summary>
        /// <param name="image">The image to read into.</param>
        public Image Read(Image image)
        {
            Live();
            if (image == null) throw new ArgumentNullException(nameof(image));
            OcuvexException.Check("readImageFromCameraStream", image.ReadFrame(ref stream));
            return image;
        }

        /// <summary>The next frame as a new image, or false at the end of the stream.</summary>
        /// <param name="image">Receives the frame, or null.</param>
        public bool TryRead(out Image image)
        {
            try {
                image = Read();
                return true;
            } catch (NoDataException) {
                image = null;
                return false;
            }
        }

        /// <summary>The frames as new images until the stream has none.</summary>
        public IEnumerator<Image> GetEnumerator()
        {
            Image frame;
            while (TryRead(out frame)) yield return frame;
        }

        IEnumerator IEnumerable.GetEnumerator() => GetEnumerator();

        /// <summary>A capture property (readPropertyFromCameraStream); an unsupported one gives
        /// what OpenCV's backend reports.</summary>
        /// <param name="property">The property.</param>
        public double GetProperty(CaptureProperty property)
        {
            Live();
            double value;
            OcuvexException.Check("readPropertyFromCameraStream",
                                  Native.readPropertyFromCameraStream(ref stream, (int)property,
                                                                      out value));
            return value;
        }

        /// <summary>Set a capture property (writePropertyFromCameraStream) and return the value now
        /// in effect (a refused setting shows only there).</summary>
        /// <param name="property">The property.</param>
        /// <param name="value">The value asked for.</param>
        public double SetProperty(CaptureProperty property, double value)
        {
            Live();
            OcuvexException.Check("writePropertyFromCameraStream",
                                  Native.writePropertyFromCameraStream(ref stream, (int)property,
                                                                       ref value));
            return value;
        }

        /// <summary>Frame width (property 3).</summary>
        public int FrameWidth => (int)GetProperty(CaptureProperty.FrameWidth);

        /// <summary>Frame height (property 4).</summary>
        public int FrameHeight => (int)GetProperty(CaptureProperty.FrameHeight);

        /// <summary>Frames per second (property 5).</summary>
        public double FramesPerSecond => GetProperty(CaptureProperty.FramesPerSecond);

        /// <summary>Number of frames of a file (property 7).</summary>
        public int FrameCount => (int)GetProperty(CaptureProperty.FrameCount);

        /// <summary>Index of the next frame (property 1); setting it seeks where the backend
        /// allows.</summary>
        public double Position
        {
            get { return GetProperty(CaptureProperty.PositionFrames); }
            set { SetProperty(CaptureProperty.PositionFrames, value); }
        }
    }

    /// <summary>A video writer of the library. The file is finished by <see cref="Dispose"/>, at
    /// the end of a <c>using</c> block or by the finalizer; use after <see cref="Dispose"/> throws
    /// <see cref="ObjectDisposedException"/>. Frames are images of the writer's size, type 16 for
    /// colour, else type 0.</summary>
    public sealed class VideoWriter : IDisposable
    {
        long writer;
        bool disposed;

        /// <summary>Open a video writer (openVideoWriter). Throws
        /// <see cref="NoWriterException"/> when it was not created.</summary>
        /// <param name="path">The video file; its extension selects the container.</param>
        /// <param name="fourcc">Codec text ("MJPG", "XVID"...; "0" uncompressed where the
        /// container allows it).</param>
        /// <param name="framesPerSecond">Frames per second.</param>
        /// <param name="frameWidth">Frame width, positive.</param>
        /// <param name="frameHeight">Frame height, positive.</param>
        /// <param name="colour">True for type-16 frames, false for type-0 frames.</param>
        public VideoWriter(string path, string fourcc, int framesPerSecond, int frameWidth,
                           int frameHeight, bool colour = true)
        {
            if (fourcc == null) throw new ArgumentNullException(nameof(fourcc));
            int status = Native.openVideoWriter(ref writer, Text.Path(path), Text.ToLatin1(fourcc),
                                                framesPerSecond, ref frameWidth, ref frameHeight,
                                                colour ? 1 : 0);
            if (status != 0) {
                GC.SuppressFinalize(this);
                disposed = true;
                throw OcuvexException.For("openVideoWriter", status);
            }
        }

        /// <summary>Finishes the file if <see cref="Dispose"/> was never called.</summary>
        ~VideoWriter()
        {
            if (writer != 0) Native.closeVideoWriter(ref writer);
        }

        /// <summary>The writer's handle as the library hands it out.</summary>
        public long Handle => Live().writer;

        /// <summary>Append <paramref name="image"/> as the next frame
        /// (writeImageToVideoWriter).</summary>
        /// <param name="image">A frame of the writer's size and type, never changed.</param>
        public VideoWriter Write(Image image)
        {
            Live();
            if (image == null) throw new ArgumentNullException(nameof(image));
            OcuvexException.Check("writeImageToVideoWriter", image.WriteFrame(ref writer));
            return this;
        }

        /// <summary>Finish the file and release the writer (closeVideoWriter); a second call is
        /// harmless.</summary>
        public void Dispose()
        {
            if (disposed) return;
            disposed = true;
            Native.closeVideoWriter(ref writer);
            GC.SuppressFinalize(this);
        }

        VideoWriter Live()
        {
            if (disposed) throw new ObjectDisposedException(nameof(VideoWriter));
            return this;
        }
    }
}
